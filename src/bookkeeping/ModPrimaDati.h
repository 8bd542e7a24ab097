#pragma once

#include <QObject>

#include <memory>

class TDati;
namespace db {
class Table;
}

// The journal templates without their window: the templates (MODPRIMA) and the lines of the
// current one (DETTPRIMA, by ledger and sub-account) on the settings connection, where every
// post is committed at once, outside the journal's transaction.
namespace bookkeeping {

class NomiConti;
class Primanota;

class ModelliPrimanota : public QObject {
    Q_OBJECT
public:
    explicit ModelliPrimanota(TDati &dati, QObject *parent = nullptr);
    ~ModelliPrimanota() override;

    db::Table *ModPrima = nullptr;  // by DES_SCHEMA; a new one takes Cod_Schema from "cod_schema"
    db::Table *DettPrima = nullptr; // lines of the current template; calculated Conto and Partita

    void Apri();

    // Appends the lines of the current template to the journal's lines, each posted, all with
    // the amount the journal proposes before the first of them (the balance's absolute value).
    // A failure is passed on; the lines appended before it stay.
    void Applica(Primanota &journal);
    // Appends a template "Nuovo modello" with the journal's visible lines, in their order, and
    // leaves it current.
    void Importa(Primanota &journal);

    // Stores what is being typed: the line in edit (a line left empty is dropped, one without
    // its ledger refused) and then the template's name.
    void Registra();
    // Leaves what is being typed: the line and the name in edit are dropped, and a template
    // made here that has no line stored goes too, so that no name stays without its lines.
    void Abbandona();

private:
    TDati &m_dati;
    QList<int> m_nuovi; // Cod_Schema of the templates begun here
    std::unique_ptr<NomiConti> m_nomi;
};

} // namespace bookkeeping
