#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TDati;
namespace db {
class Query;
}
namespace rep {
class PreparedReport;
}

// The statements of every sub-account of a group ("&Primanota" > "&Stampe" > "Partitari"):
// the lines of the period in the company currency with the balance carried forward, each
// printed straight to the printer.
namespace bookkeeping {

class Partitario;

namespace testi {
inline const QString MastroNonSelezionato = QStringLiteral("Non è stato selezionato il mastro!");
}

struct ContoEstratto {
    int codice = 0;
    QString nome;
};
// The sub-accounts of a group in print order, from the table its source names (the customers
// but code 0 when the source is unknown).
QList<ContoEstratto> ContiEstratto(TDati &dati, int codMas);

struct RichiestaEstratti {
    int codMas = 0;
    QString mastro;   // the group's name
    QDate dal, al;    // both days included
    bool soloImporti; // lines with Importo 0 hidden (profile's DocumentiSospesi)
};

class Estratti {
public:
    explicit Estratti(TDati &dati);
    ~Estratti();

    // Prints the statement of each sub-account that has lines in the period or a closing
    // balance other than 0; returns how many printed.
    int Esegui(const RichiestaEstratti &richiesta);

    // Where a statement goes: by default the printer set up in the session (else the default
    // one), the job titled by the sub-account's name; where that is a PDF file, one file holds
    // every statement of the run, written when the run ends.
    std::function<void(const rep::PreparedReport &report, const QString &titolo)> Stampa;
    // Before each sub-account: how many are done, how many in all, its name.
    std::function<void(int fatti, int totale, const QString &nome)> Avanzamento;

    // The lines of the last sub-account (the main window's Query11) and its two balances.
    db::Query *Query11 = nullptr;
    Money SaldoInizioPeriodo() const;
    Money SaldoFinePeriodo() const;

private:
    void StampaEstratto(const rep::PreparedReport &report, const QString &titolo);
    void StampaFascicolo(const QString &titolo);

    TDati &m_dati;
    std::unique_ptr<rep::PreparedReport> m_fascicolo; // the statements waiting for their file
    QObject m_queries;
    db::Query *m_scadenze = nullptr;
    std::unique_ptr<Partitario> m_conto;
};

// The command: the dialog for the group and the period, then the statements with a progress
// bar. Refusals and failures are shown to the user.
void Partitari2Click(QWidget *owner);

} // namespace bookkeeping
