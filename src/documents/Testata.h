#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace db {
class Database;
class Dataset;
class Table;
} // namespace db

namespace documents {

// Shown when a document would repeat a registered one.
extern const QString kDocumentoInArchivio;
// Shown for a registration date that is no date.
extern const QString kDataNonCorretta;

// The registration date typed in the header ("gg/mm/aaaa", blanks allowed for an empty date):
// an empty text is no date (the value date is used), a valid one its date; anything else is
// refused with kDataNonCorretta.
struct DataRegistrazione {
    bool valida = true;
    std::optional<QDate> data;
};
DataRegistrazione LeggiDataRegistrazione(const QString &testo);

// amount x rate of the source / rate of the target, unrounded; a currency that DIVISE does not
// hold counts at rate 1.
double CambiaDivise(db::Dataset &divise, const QString &da, const QString &a, double importo);

// The rules of the document header (the single row of the header copy) as its fields change:
// new-row defaults, the subject and what it brings, destinations, agent, carrier, insurance and
// cash on delivery, number by series, currency and the duplicate check. Reads the company tables
// on `main`; writes nothing to the server.
//
// Changes of Codice (the subject), Agente and Vettore run their rules from the fields
// themselves; a change of Data, Numero or Documento that would repeat a registered document is
// refused with db::Error(kDocumentoInArchivio) and the old value stays.
class TestataDocumento {
public:
    TestataDocumento(db::Table &testata, db::Database &main);

    // What the form sets from its model and state before the rules run.
    QString arkRif;             // "Clienti" for a sale, "Fornitori" for a purchase
    bool nuovoDocumento = true; // no registered document is being edited
    int listinoModello = 1;
    bool compensaCrediti = false; // the model's COMPENSACREDITI
    QString puntatore;            // the model's numbering key
    QString modelloPreferito;     // Preferiti.Mod_Pref
    int aliquotaStandard = 0;     // Preferiti.AliquotaIvaStandard
    QDate ultimoInizioTrasporto;
    QString ultimaOraTrasporto;

    // Outcomes the form shows.
    int listinoCorrente = 1;
    bool senzaVendiUltimo = true;
    bool merceDaControllare = true;
    double cambioDocumento = 1;

    // The due dates of the header (payment terms and DaPagare); run when a subject is chosen.
    std::function<void()> AggiornaScadenze;

    bool Vendita() const { return arkRif == QLatin1String("Clienti"); }

    // New header row: defaults of a new document (the caller appends and posts).
    void NuovaRiga(db::Dataset &testata);

    // What the subject brought for the controls around the header.
    struct Soggetto {
        bool trovato = false;
        bool informazioni = false;  // the subject has notes: show the picture
        bool saldoVisibile = false; // " Saldo Cliente " for a sale whose customer has a class
        bool partitaIva = false;    // label "Partita Iva" (else "Codice Fiscale")
    };
    // On every change of Codice: copies the subject's data into the header, or clears them
    // when the subject is unknown. The outcome stays in `soggetto`.
    Soggetto ValidaSoggetto();
    Soggetto soggetto;
    // A subject chosen in a subject combo: returns the caption (the subject's name, empty when
    // none); a new sale with destinations managed takes the subject's first destination.
    QString SoggettoScelto();
    // Leaving the subject combo: credits (with COMPENSACREDITI) and the duplicate check. Returns
    // the warning to show, empty when none. `creditiAttivi` says whether credits can be used.
    QString LasciaSoggetto(bool *creditiAttivi = nullptr);
    // The subject's open credits as the company holds them now (with COMPENSACREDITI), into
    // Crediti: also after a registration found them used elsewhere.
    void LeggiCrediti();
    // True when the header would repeat a registered document; `campo` = `valore` stands for
    // a change being checked.
    bool DocumentoEsiste(const QString &campo = QString(), const QVariant &valore = QVariant());

    // A destination chosen by the destination search (Cod_Cli and Id_Cli of DESTINAZIONI): the
    // subject becomes its customer and the goods go there. Nothing for an unknown one.
    bool DestinazioneScelta(int codCli, const QString &idCli);
    // A destination of the current subject chosen in the "Rubrica" list (a row of Destinazioni):
    // the goods go there; the subject stays.
    void ApplicaDestinazione(const QVariantHash &destinazione);
    // The destinations of the current subject, for the "Rubrica" list (Nominativo, Indirizzo,
    // Cap, Citta, Prov, Cod_Cli, Id_Cli, Cod_Age).
    QList<QVariantHash> Destinazioni();

    // A school class chosen for the customer's adopted books: "Aggiuntiva" names the school and
    // the class.
    void ClasseScelta(const QString &istituto, const QString &classe);

    void AgenteCambiato();
    void VettoreCambiato();
    // The document's payment terms chosen or cleared: the cash discount (Sc2) is the terms' own.
    void PagamentoCambiato();
    // "Assicurato" (also BloccaColli, BloccaPeso) clicked while the header is being inserted.
    void AssicuratoCliccato();
    void ContrassegnoCliccato();
    // A series letter chosen: the next number of that series, read only.
    void SerieScelta(const QString &serie);
    // The document currency chosen: the title of the second-currency column.
    QString DivisaScelta();
    // The second currency of the document (the company's when the document is in another).
    QString SecondaDivisa() const;

private:
    QVariant V(const char *campo) const;
    void Set(const char *campo, const QVariant &valore);
    void Copia(const char *campo, const QString &testo);
    void Modifica();

    db::Table &m_testata;
    db::Database &m_main;
};

} // namespace documents
