#pragma once

// The parts of the company in use (support/AziendaInUso.h), each written by one unit.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <utility>

class TDati;
namespace db {
class Database;
}

namespace test::in_uso {

// The company being built: its data module, connected as the main window leaves it, and the
// keys the parts give each other by name ("cliente Rossi Anna", "articolo Penna a sfera blu").
class Costruzione {
public:
    explicit Costruzione(TDati &dati);

    TDati &dati;
    db::Database &main;

    void Exec(const QString &sql, const QVariantList &params = {});
    QVariant Value(const QString &sql, const QVariantList &params = {});
    // The key given to a row by name; throws when no part gave it.
    int Chiave(const QString &nome) const;
    void Dai(const QString &nome, int chiave) { m_chiavi.insert(nome, chiave); }
    // The fixed day, and a day `giorni` before it.
    static QDate Giorno(int giorni = 0);

private:
    QHash<QString, int> m_chiavi;
};

// A line of a document to register.
struct Rigo {
    Rigo(QString articolo_, double quantita_, double prezzo_, double sconto_ = 0, QString evade_ = {},
         QString fattura_ = {})
        : articolo(std::move(articolo_)), quantita(quantita_), prezzo(prezzo_), sconto(sconto_),
          evade(std::move(evade_)), fattura(std::move(fattura_))
    {
    }
    QString articolo; // the article's code
    double quantita;
    double prezzo; // VAT excluded
    double sconto;
    QString evade;   // an order line this line delivers: "<order name> <article code>"
    QString fattura; // the delivery note this line invoices, by its name
    QString lotto;   // the lot of the whole quantity, for an article kept by lots
};

// The line with its quantity in one lot.
inline Rigo NelLotto(Rigo rigo, const QString &lotto)
{
    rigo.lotto = lotto;
    return rigo;
}

// A document to register as the document form registers it.
struct Documento {
    Documento(QString nome_, QString modello_, QString soggetto_, QDate data_, QString pagamento_,
              QList<Rigo> righe_, double crediti_ = 0, int numero_ = 0)
        : nome(std::move(nome_)), modello(std::move(modello_)), soggetto(std::move(soggetto_)), data(data_),
          pagamento(std::move(pagamento_)), righe(std::move(righe_)), crediti(crediti_), numero(numero_)
    {
    }
    QString nome; // how later parts refer to it
    QString modello;
    QString soggetto; // "cliente <name>", "fornitore <id>", or empty for none (a receipt)
    QDate data;
    QString pagamento;
    QList<Rigo> righe;
    double crediti;      // the subject's credits used
    int numero;          // the supplier's number of a document the shop does not number
    double cauzione = 0; // the deposit of a returnable container on each piece of the first line
};

// Registers the document and names it (its serieprima) and its lines' movements ("<name> <article
// code>"). Throws when the registration refuses it.
void RegistraDocumento(Costruzione &c, const Documento &d);

// Code tables, articles with their codes and prices, customers, suppliers and agents.
void ScriviAnagrafiche(Costruzione &c);
// Purchases, invoices, credit notes, delivery notes, orders and quotes through the document
// registration.
void RegistraDocumenti(Costruzione &c);
// Till receipts of every payment kind, a closed day and the receipts of the day after.
void RegistraCassa(Costruzione &c);
// Posting templates, journal registrations (a payment settling a due date among them), a bank
// batch and a financing.
void RegistraContabilita(Costruzione &c);
// A repair card with its parts, staff and a job-site report with their hours.
void RegistraAssistenza(Costruzione &c);
// The settings of a working shop (till payment, credits, portfolio ledger, heading, the private
// customers' codes) and the supplier's order sent, after every other part.
void ImpostaNegozio(Costruzione &c);
// The workstation's service code tables in `cartella` (its local store's folder): the starting
// set and the repair card's intervention type "R".
void CodiciPostazione(const QString &cartella);

} // namespace test::in_uso
