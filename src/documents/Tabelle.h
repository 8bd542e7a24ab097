#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace db {
class Database;
class Table;
} // namespace db

namespace documents {

// The six working tables of a document, in the order their copies are made.
enum class Copia { Int, Iva, Scad, Tot, Mov, Det };

// The template of a working table ("DocMov") and the prefix of its copies ("Mov").
QString NomeModello(Copia copia);
QString PrefissoCopia(Copia copia);

// The delivery notes merged into a line besides the one its SerieFat names (the lines' column
// "BolleUnite", "31,32"), and the column's text for them.
QList<int> BolleUnite(const QVariant &colonna);
QString TestoBolleUnite(const QList<int> &bolle);

// Shown when a kept list cannot be opened (another form holds it, or it is no lines copy).
extern const QString kDistintaInUso;
// Shown when the list cannot be saved.
extern const QString kErroreCreazioneFile;
// Asked at close when the settings want a confirmation.
extern const QString kConservareDistinta;

// What happens to the lines and details copies when a document form closes.
enum class Conservazione { Elimina, Conserva, Chiedi };
// Lines are kept only by a form of the main window, when the settings keep lists
// (ConservaDistinte) and the lines copy has rows (hidden ones count); with ConfermaDistinte
// the user decides.
Conservazione DecidiConservazione(bool proprietarioPrincipale, bool conservaDistinte, bool confermaDistinte,
                                  bool haRighe);

// A document form's own copies of the six working tables of the local store, numbered with the
// counter "distinta": "Int", "Iva", "Scad", "Tot", "Mov", "Det" followed by the number. The
// lines (Mov) and details (Det) are filtered on Visualizza: a line is never deleted while the
// document is edited, it is hidden with its details. Grezza is a second handle, without filter,
// for writing rows in bulk.
//
// The copies' names are taken in the registry of tables in use for the life of the object, so
// that no other form opens, replaces or deletes them.
class TabelleDocumento : public QObject {
    Q_OBJECT
public:
    explicit TabelleDocumento(db::Database *local, QObject *parent = nullptr);
    ~TabelleDocumento() override;

    // Makes the copies numbered n from the templates: DocInt, DocMov and DocDet are emptied
    // first, the others copied as they stand. All six are made in one transaction: a failure
    // (disk full) leaves none of them and throws db::Error with the reason.
    void CreaTabelle(int n);
    int Numero() const { return m_numero; }
    QString NomeCopia(Copia copia) const;
    db::Table *Tabella(Copia copia) const;

    // Opens the copies for a document; the lines are emptied first when a registered document
    // is being loaded.
    void ApriDocumento(bool documentoRegistrato);
    // A new document in the same form: every copy closed, emptied and opened again.
    void Riavvia();

    // Rigo of a new line: the highest Rigo of every line, hidden ones included, + 1.
    int NuovoRigo();
    // Hides the current line and the details that belong to it (same Rigo, or Seriemag equal
    // to |SerieMag| when that is above 0).
    void NascondiRigo();
    // Hides the current detail row.
    void NascondiDettaglio();
    // Sets one column (named by the program) of every visible line and reads the lines again.
    void ImpostaRighe(const QString &campo, const QVariant &valore);
    // The same for the visible lines where that column is empty only.
    void CompletaRighe(const QString &campo, const QVariant &valore);
    // Rows of the lines copy, hidden ones included.
    int RigheTotali();

    // Closes the copies and deletes them, except the lines and details when `conservaRighe`.
    void Chiudi(bool conservaRighe);
    bool Chiusa() const { return m_chiusa; }

    // Replaces this form's lines and details with a kept list ("Mov" + m, "Det" + m). Returns
    // false when it is already this form's lines copy (nothing happens). A list that another
    // form holds, or a table that is no lines copy, throws db::Error(kDistintaInUso) and leaves
    // this form's lines as they were. The loaded lines become new lines of the document, with
    // the given causale.
    bool ApriDistinta(const QString &nomeRighe, const QString &causale);
    // Copies the lines and details to "Mov1" and "Det1", replacing earlier ones, in one
    // transaction; throws db::Error(kErroreCreazioneFile) and changes nothing on failure.
    void SalvaDistinta();
    // The kept lists of the local store: "Mov" + n tables (n > 0), by number.
    static QStringList DistinteConservate(db::Database &local);

    // Bulk writing: Grezza pointed at a table of the local store (the lines copy when empty),
    // and closed again.
    db::Table *PuntaGrezza(const QString &tabella = QString());
    void LiberaGrezza();

    // An order line recalled into the document (its Seriemag, the lines' SerieOrd) with its open
    // quantity and free quantity as the clerk saw them, and whether the cart brought it: the
    // registration delivers it only while the order line still holds that much.
    struct OrdineRichiamato {
        double quantita = 0;
        double omaggio = 0;
        bool carrello = false;
    };
    void RichiamaOrdine(int serieOrd, const OrdineRichiamato &aperto) { m_ordini.insert(serieOrd, aperto); }
    std::optional<OrdineRichiamato> Ordine(int serieOrd) const
    {
        const auto trovato = m_ordini.constFind(serieOrd);
        return trovato == m_ordini.cend() ? std::nullopt : std::optional<OrdineRichiamato>(*trovato);
    }

    // A delivery note recalled into the document for deferred invoicing (its Serieprima, the
    // lines' SerieFat) as it stood then: its invoice reference (0 waiting, -1 removed from
    // deferred invoicing), its name and its lines (RigheNota). The registration invoices it only
    // while it still stands so.
    struct NotaRichiamata {
        int riferimento = 0;
        QString descrizione;
        QString righe;
    };
    // The delivery note `serieprima` as it stands now in the company (read on `main`, in its
    // transaction when one is open); none when it is gone.
    static std::optional<NotaRichiamata> LeggiNota(db::Database &main, int serieprima);
    void RichiamaNota(int serieprima, const NotaRichiamata &nota) { m_note.insert(serieprima, nota); }
    std::optional<NotaRichiamata> Nota(int serieprima) const
    {
        const auto trovata = m_note.constFind(serieprima);
        return trovata == m_note.cend() ? std::nullopt : std::optional<NotaRichiamata>(*trovata);
    }

    // A line typed without its code is refused naming the title this gives (the lines' code
    // column), which also brings the user back into that column; "Codice" without it.
    std::function<QString()> CodiceMancante;

    db::Table *Int = nullptr;
    db::Table *Iva = nullptr;
    db::Table *Scad = nullptr;
    db::Table *Tot = nullptr;
    db::Table *Mov = nullptr;
    db::Table *Det = nullptr;
    db::Table *Grezza = nullptr;

private:
    // What the lines of a kept list were recalled from (the notes and order lines as they stood
    // at the recall) goes with the list, in "Ric" + its number, so that registering the list
    // later claims them as the recall would.
    void ConservaRichiami(const QString &nomeRighe);
    void CaricaRichiami(const QString &nomeRighe);
    void DichiaraCampi();
    void Svuota(const QString &tabella);
    void Elimina(const QString &tabella);
    void ApriTutte();
    QString m_nomi[6];
    QHash<int, OrdineRichiamato> m_ordini;
    QHash<int, NotaRichiamata> m_note;
    db::Database *m_local;
    int m_numero = 0;
    bool m_chiusa = false;
};

} // namespace documents
