/*
 * Fills two printed article lists from database rows: the articles held in the local Carrello
 * table, and the lines of one stock document. Each constructor creates its query, passes it to the
 * TRepElenco base, takes it back from there to own it, opens it and lays the columns over it. The
 * values that the SQL does not deliver are calculated row by row through OnCalcFields. For the
 * document list, that callback and the document key must be in place before the query opens. Both
 * forms are registered under their report numbers at the end.
 */
#include "warehouse/QRGiacenze.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/Openers.h"
#include "printing/RDialog.h"

#include <QSqlQuery>

namespace {

constexpr double kLine = 4.5;

// Returns the query still closed, with no parent; the report constructor adopts and opens it. The
// rows come from Database3 while the iva table is read from Database2, so the IVA description is a
// calculated field and not a join.
db::Query *Carrello()
{
    auto *query = new db::Query(Dati->Database3);
    query->SetSQL(QStringLiteral("select * from Carrello order by Id_Art, Riga"));
    query->AddCalcField(QStringLiteral("IVA"), db::FieldType::String, 30);
    query->OnCalcFields = [](db::Dataset &ds) {
        // Runs once for each calculated row. finish() releases the result so that the same cached
        // statement can be executed again for the next row. A code without a row in iva gives an
        // empty text.
        QSqlQuery &q =
            Dati->Database2->CachedRead(QStringLiteral("select des_iva from iva where cod_iva = ?"));
        db::Exec(q, {ds.FieldByName(QStringLiteral("COD_IVA")).AsInteger()});
        ds.FieldByName(QStringLiteral("IVA")).SetValue(db::Avanti(q) ? q.value(0).toString() : QString());
        q.finish();
    };
    return query;
}

// Returns the document's lines with GIACENZA and DATA declared but not yet filled: TRepInv
// installs the callback that computes them and sets :riferimento before opening. The joins are
// inner, so a line whose article or product code has no match in articoli or listfor does not
// appear. Ordering by seriemag keeps the sheet in the order of the movement keys.
db::Query *RigheDocumento()
{
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(
        QStringList{QStringLiteral("select m.codicearticolo,m.codiceprodotto,a.id_art,a.descriz,l.id_for"),
                    QStringLiteral("from magazzino m,articoli a,listfor l"),
                    QStringLiteral("where m.serieprima=:riferimento and m.codicearticolo=a.cod_art and "
                                   "m.codiceprodotto=l.cod_alt"),
                    QStringLiteral("order by m.seriemag")});
    query->AddCalcField(QStringLiteral("GIACENZA"), db::FieldType::Float);
    query->AddCalcField(QStringLiteral("DATA"), db::FieldType::Date);
    return query;
}

// Accepts a null dataset and a column the dataset lacks, returning an empty text for both, so
// callers can build a caption from searches with different columns.
QString Testo(db::Dataset *ds, const char *campo)
{
    db::Field *f = ds ? ds->FindField(QLatin1String(campo)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

TRepGia::TRepGia(QObject *owner) : TRepElenco(owner, QStringLiteral("Elenco Articoli"), *Carrello(), true)
{
    // The cast holds because the base was given the db::Query made by Carrello(). Parenting it
    // here ties its lifetime to the report, since Carrello() creates it without an owner.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Elenco Articoli di Magazzino"), QStringLiteral("con giacenza < 0 ")};
    QuickRep1.SetPrintIfEmpty(false);
    Titolo->SetText(QStringLiteral("Articoli con Giacenza < 0"));
    // The IVA field and its callback were set up in Carrello(), so they are already in place when
    // the rows are opened.
    Query1->Open();
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 26},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZ"), 70},
                {QStringLiteral("Conf."), QStringLiteral("CONFEZIONE"), 16, true},
                {QStringLiteral("Iva"), QStringLiteral("IVA"), 22},
                {QStringLiteral("Giacenza"), QStringLiteral("QUANTITA"), 20, true},
                {QStringLiteral("Prodotto"), QStringLiteral("ID_FOR"), 26}});
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("CONFEZIONE"), QStringLiteral("####0.00"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("QUANTITA"), QStringLiteral("####0.00"));
    DataInPiede();
}

TRepGia::~TRepGia() = default;

TRepInv::TRepInv(QObject *owner, const app::ReportContext &context)
    : TRepElenco(owner, QStringLiteral("Modulo Inventario"), *RigheDocumento(), true)
{
    Query4 = static_cast<db::Query *>(&m_rows->Dataset());
    Query4->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Modulo Rilevazione"), QStringLiteral("Inventario Articoli")};
    QuickRep1.SetPrintIfEmpty(false);
    Titolo->SetText(QStringLiteral("Modulo Rilevazione Inventario"));
    // The document: the caller's search row (context.dataset), or the key and reference line
    // that the print manager carries.
    db::Dataset *ricerca = context.dataset;
    // A search row counts only if the dataset is open and has rows; otherwise the key carried by
    // the context is used. A key of 0 together with no row means there is no document, and the
    // constructor throws before anything is opened.
    const bool riga = ricerca != nullptr && ricerca->Active() && !ricerca->IsEmpty();
    if (!riga && context.seriePrimaDocumento == 0)
        throw db::Error(QStringLiteral("Nessun documento selezionato."));

    // Both settings are read once and captured by value: the callback runs after these locals are
    // gone, and this way one sheet uses the same rule for each line.
    const bool avanzata = app::SettingYes(QStringLiteral("GestioneAvanzataCodici"));
    const QString causale = app::Setting(QStringLiteral("CausaleInv"));
    Query4->OnCalcFields = [avanzata, causale](db::Dataset &ds) {
        db::Database &main = *Dati->Database2;
        const int articolo = ds.FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger();
        const QString idArt = ds.FieldByName(QStringLiteral("ID_ART")).AsString();
        const QString idFor = ds.FieldByName(QStringLiteral("ID_FOR")).AsString();
        const int prodotto = ds.FieldByName(QStringLiteral("CODICEPRODOTTO")).AsInteger();
        // Sums the signed movements of the article that have calcola='S'. With 3 packs of 12, 1
        // free pack of 12 and a multiplier of -1, a movement adds (3*12+1*12)*-1 = -48. The
        // placeholders choose the grouping: by supplier code and product in advanced mode, by
        // article code otherwise. The selected code is column 1 in both forms, which the loop
        // below relies on.
        const QString somma = QStringLiteral(
            "select sum((m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio)*c.moltiplicatore) "
            "as quantita,%1 from magazzino m, listfor l,codmag c,articoli a where "
            "m.codicearticolo=? and l.cod_art=m.codicearticolo and l.cod_alt=m.codiceprodotto and "
            "c.id_mag=m.id_mag and a.cod_art=l.cod_art and m.calcola='S' group by %2");
        QSqlQuery &giacenza = main.CachedRead(
            avanzata ? somma.arg(QStringLiteral("l.id_for,l.cod_alt"), QStringLiteral("id_for,cod_alt"))
                     : somma.arg(QStringLiteral("a.id_art"), QStringLiteral("id_art")));
        db::Exec(giacenza, {articolo});
        double quantita = 0;
        // The statement is filtered by article only, so in advanced mode it can return several
        // products; the first group whose code equals this line's wins. Without a match the stock
        // stays 0.
        while (db::Avanti(giacenza))
            if (giacenza.value(1).toString() == (avanzata ? idFor : idArt)) {
                quantita = giacenza.value(0).toDouble();
                break;
            }
        giacenza.finish();
        ds.FieldByName(QStringLiteral("GIACENZA")).SetAsFloat(quantita);

        // Looks for the latest document that moved the article under the inventory causale. Rows
        // arrive newest first, so the first accepted one is the answer.
        QSqlQuery &data = main.CachedRead(
            QStringLiteral("select m.codicearticolo,m.codiceprodotto,f.datadoc from magazzino m,fatture f "
                           "where m.id_mag=? and "
                           "m.codicearticolo=? and f.serieprima=m.serieprima order by datadoc desc"));
        db::Exec(data, {causale, articolo});
        QVariant ultima;
        // Advanced mode accepts only movements of the same product code; otherwise the newest
        // inventory of the article counts, whichever product it was made on. With no accepted row,
        // ultima stays an invalid variant.
        while (db::Avanti(data))
            if (!avanzata || data.value(1).toInt() == prodotto) {
                ultima = data.value(2).toDate();
                break;
            }
        data.finish();
        ds.FieldByName(QStringLiteral("DATA")).SetValue(ultima);
    };
    QString riferimento = context.riferimento;
    int seriePrima = context.seriePrimaDocumento;
    // The search row takes precedence over the context for both the key and the caption, so the
    // printed reference belongs to the lines listed. A row of type FT, number 12 and series A
    // starts the caption with "FT n.12A del ".
    if (riga) {
        seriePrima = ricerca->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
        db::Field *dataDoc = ricerca->FindField(QStringLiteral("DATADOC"));
        // The search lists the number with its series.
        const QString numero = ricerca->FindField(QStringLiteral("NUMERO"))
                                   ? Testo(ricerca, "NUMERO")
                                   : Testo(ricerca, "NUMDOC") + Testo(ricerca, "SERIE");
        riferimento = Testo(ricerca, "TIPODOC") + QStringLiteral(" n.") + numero + QStringLiteral(" del ") +
                      (dataDoc ? FormatDate(dataDoc->AsDate()) : QString()) + QStringLiteral(" di ") +
                      Testo(ricerca, "NOMINATIVO");
    }
    // Reached when the context gave a key but no caption. The holder's name is known only if the
    // owner is a TQRDialog; with another owner, or none, the caption ends after "di ".
    if (!riga && riferimento.isEmpty()) {
        // From the print manager: the document's own header, and the holder the caller named.
        QSqlQuery f = Dati->Database2->Run(
            QStringLiteral("select tipodoc, numdoc, serie, datadoc from fatture where serieprima = ?"),
            {seriePrima});
        if (db::Avanti(f)) {
            const auto *dialogo = dynamic_cast<const TQRDialog *>(context.owner);
            riferimento = f.value(0).toString().trimmed() + QStringLiteral(" n.") + f.value(1).toString() +
                          f.value(2).toString().trimmed() + QStringLiteral(" del ") +
                          FormatDate(f.value(3).toDate()) + QStringLiteral(" di ") +
                          (dialogo ? dialogo->IntestatarioDocumento : QString());
        }
    }
    // The key must be bound before Open(), which runs the statement; the callback was assigned
    // above for the same reason.
    Query4->ParamByName(QStringLiteral("riferimento")).SetAsInteger(seriePrima);
    Query4->Open();

    rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 7);
    titolo.Add<rep::Label>(QStringLiteral("Riferimento"), 0, 1, QuickRep1.Page().BodyWidth(), kLine,
                           QStringLiteral("Riferimento documento ") + riferimento);

    // "Rilevazione" names no field, so the column supplies just a heading and its width. The
    // product column is appended last, which keeps the indices of the others the same in both
    // modes.
    QList<Column> colonne{{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 26},
                          {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZ"), 70},
                          {QStringLiteral("Inventario"), QStringLiteral("DATA"), 22},
                          {QStringLiteral("Rilevazione"), QString(), 24},
                          {QStringLiteral("Giacenza"), QStringLiteral("GIACENZA"), 20, true}};
    if (avanzata) colonne << Column{QStringLiteral("Prodotto"), QStringLiteral("ID_FOR"), 26};
    SetColumns(colonne);
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("GIACENZA"), QStringLiteral("####0.00"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("DATA"), QStringLiteral("dd/mm/yyyy"));
    QuickRep1.Detail()->SetHeight(7);
    // Drawn at column 3, "Rilevazione", and as wide as that column (24). Inserting a column before
    // it means changing this index. The frame is 6 high from 0.5, which is why the detail band was
    // raised to 7.
    QuickRep1.Detail()->Add<rep::Shape>(QStringLiteral("Rilevazione"), ColumnLeft(3), 0.5, 24, 6,
                                        rep::ShapeKind::Rectangle);
}

TRepInv::~TRepInv() = default;

namespace warehouse {

void RegisterInventarioReports()
{
    // The check on each number makes a repeated call harmless and leaves an earlier registration
    // in place.
    if (!app::IsRegistered(69)) printing::RegisterForm<TRepGia>(69);
    if (!app::IsRegistered(70)) printing::RegisterForm<TRepInv>(70);
}

} // namespace warehouse
