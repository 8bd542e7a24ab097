/*
 * Builds the printed labels, shelf tags, offer sheets, information sheets and product catalogue.
 * CreaReportEtichette picks a form by the layout's family and hands it a table of ready values,
 * drawn from the label list or the Label table. The form's constructor places the elements in
 * millimetres on one repeated detail band, and a BeforePrint callback, where a form needs one,
 * adjusts them row by row. Elements are shared by all rows, so whatever a callback changes for one
 * row it must set again for the next. The catalogue can also be reached through the report
 * registry, fed by the article selection dialog.
 */
#include "pos/RepEtichette.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "masterdata/SListini.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "pos/ListaEtichette.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QSqlQuery>

#include <algorithm>

namespace pos {

namespace {

// Screen pixels of the layouts' logos and photos, printed at 96 to the inch.
constexpr double kMmPerPixel = 0.2646;
// The price colour of rows on offer in TRepLab1, used only when the layout has variaColore set.
const QColor kMarrone(128, 0, 0);

// The colour of promotion texts and frames. COLORELOGO is converted only if it parses as a whole
// decimal number; an empty or textual setting gives black.
QColor ColoreAzienda()
{
    const QString setting = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    bool numero = false;
    setting.toLongLong(&numero);
    return numero ? app::ColourFromSetting(setting) : QColor(Qt::black);
}

// Builds a display mask with the given number of fixed decimals: 2 gives "###,###,##0.00", while 0
// or a negative count gives "###,###,##0" with no decimal point.
QString MascheraDecimali(int decimali)
{
    return decimali > 0 ? QStringLiteral("###,###,##0.") + QString(decimali, QLatin1Char('0'))
                        : QStringLiteral("###,###,##0");
}

// A picture the printout cannot do without; throws naming the file.
void ControllaImmagine(const QString &file)
{
    // Only the picture's size is asked for, so nothing is decoded in full here. A file that is
    // missing, unreadable or in a format that reports no size yields an empty size and is refused.
    if (file.trimmed().isEmpty() || QImageReader(file).size().isEmpty())
        throw db::Error(QStringLiteral("Impossibile caricare l'immagine \"%1\".").arg(file));
}

// Common to fields and captions: value is the column name for a DataField and the printed text for
// a Label. The returned reference lets callers go on to set colour, shrinking or visibility, and
// can be kept for BeforePrint.
template <class T>
T &Testo(rep::Band &band, const QString &name, double left, double top, double width, double height,
         const QString &value, double size = 8, bool bold = false, rep::Align align = rep::Align::Left)
{
    auto &element = band.Add<T>(name, left, top, width, height, value);
    element.GetFont().size = size;
    element.GetFont().bold = bold;
    element.SetAlignment(align);
    return element;
}

// The column name doubles as the element's name, so a band that shows one column twice, as
// TRepLab2 does with PREZZO1, has two elements of the same name. Keep the returned reference to
// tell them apart.
rep::DataField &Campo(rep::Band &band, const QString &field, double left, double top, double width,
                      double height, double size = 8, bool bold = false, rep::Align align = rep::Align::Left)
{
    return Testo<rep::DataField>(band, field, left, top, width, height, field, size, bold, align);
}

rep::Label &Scritta(rep::Band &band, const QString &name, double left, double top, double width,
                    double height, const QString &text, double size = 8, bool bold = false,
                    rep::Align align = rep::Align::Left)
{
    return Testo<rep::Label>(band, name, left, top, width, height, text, size, bold, align);
}

// The barcode of a row by its style: EAN-13, EAN-8 or (where the report allows it) Code 39;
// none for "<None>" or an empty code.
void BarcodePerStile(rep::Barcode &barcode, const rep::DataSource &rows, bool code39)
{
    // The one barcode element serves all rows, so both visibility and symbology are decided afresh
    // here. The final else comes after the test for an empty code and overrides it: a filled
    // BARCODE with style "CODE39" is still hidden when code39 is false.
    const QString stile = rows.Value(QStringLiteral("STILE")).toString();
    const bool vuoto = rows.Value(QStringLiteral("BARCODE")).toString().trimmed().isEmpty();
    barcode.SetVisible(!vuoto);
    if (stile == QLatin1String("EAN13"))
        barcode.SetSymbology(rep::Symbology::Ean13);
    else if (stile == QLatin1String("EAN8"))
        barcode.SetSymbology(rep::Symbology::Ean8);
    else if (code39 && stile == QLatin1String("CODE39"))
        barcode.SetSymbology(rep::Symbology::Code39);
    else
        barcode.SetVisible(false);
}

} // namespace

// Loads the picture in full and throws, naming the file and the layout, if that fails. It does not
// accept an empty logo name; AggiungiLogo tests for that before calling.
QImage CaricaLogo(const FormatoEtichetta &formato)
{
    QImage logo;
    if (!logo.load(formato.logo))
        throw db::Error(QStringLiteral("Impossibile caricare il logo \"%1\" del formato \"%2\".")
                            .arg(formato.logo, formato.tipo));
    return logo;
}

// Turns the rows of the list, as seen through vista, into the table the label forms read.
// Everything is computed up front, so the forms deal only with column names and never call the
// list themselves.
std::unique_ptr<rep::TableSource> RigheEtichette(const ListaEtichette &lista, const LayoutEtichetta &layout,
                                                 bool prezzoCodice, const VistaLista &vista)
{
    auto righe = std::make_unique<rep::TableSource>();
    // These names and the values passed to AddValues below are matched by position, thirty of
    // each. A column added, removed or moved here needs the same change there, or later values
    // land under the wrong names.
    righe->SetColumns(
        {QStringLiteral("CODICE"),      QStringLiteral("INTERNO"),   QStringLiteral("DESCRIZIONE"),
         QStringLiteral("CONFEZIONE"),  QStringLiteral("IMBALLO"),   QStringLiteral("MISURA1"),
         QStringLiteral("FORMATO"),     QStringLiteral("MISURA2"),   QStringLiteral("WEEK"),
         QStringLiteral("QUANTITA"),    QStringLiteral("LOTTO"),     QStringLiteral("PRODOTTO"),
         QStringLiteral("BARCODE"),     QStringLiteral("STILE"),     QStringLiteral("ANAGRAFICA"),
         QStringLiteral("PREZZO1"),     QStringLiteral("PREZZO2"),   QStringLiteral("PREZZO3"),
         QStringLiteral("RIFERIMENTO"), QStringLiteral("OFFERTA"),   QStringLiteral("TIPOLIS"),
         QStringLiteral("PLU"),         QStringLiteral("LIMITE"),    QStringLiteral("PROMOZIONE"),
         QStringLiteral("PERIODO"),     QStringLiteral("MESSAGGIO"), QStringLiteral("MESSAGGIO2"),
         QStringLiteral("RISPARMIO"),   QStringLiteral("RAEE"),      QStringLiteral("ELIMINATO")});
    // PREZZO1 and PREZZO3 follow the list's own price mask, while PREZZO2 is fixed at two
    // decimals. TRepInfo later replaces the mask of PREZZO1 with its own.
    const QString prezzo = lista.MascheraPrezzo();
    for (const char *campo : {"PREZZO1", "PREZZO3"})
        righe->SetDisplayFormat(QString::fromLatin1(campo), prezzo);
    righe->SetDisplayFormat(QStringLiteral("PREZZO2"), MascheraDecimali(2));
    righe->SetDisplayFormat(QStringLiteral("RAEE"), QStringLiteral("###,##0.00"));
    righe->SetDisplayFormat(QStringLiteral("FORMATO"), QStringLiteral("###0"));
    righe->SetDisplayFormat(QStringLiteral("CONFEZIONE"), QStringLiteral("###0.##"));
    // A named local, so that it lives through all the Calcola and EanEliminato calls of the loop;
    // an unnamed temporary would be destroyed at the end of this statement.
    const ListaEtichette::Preparate preparate(lista);
    for (const RigaLista &r : lista.RigheLista(vista)) {
        const ColonneEtichetta c = lista.Calcola(r, layout, prezzoCodice);
        // The check uses the barcode Calcola chose for the label, not a code taken from the row,
        // so it must follow that call. The result travels as "S" or an empty string in ELIMINATO.
        const bool eliminato = lista.EanEliminato(c.barcode);
        // Without "Prezzo e codice anagrafico" the prices print empty, not as zero.
        const auto importo = [prezzoCodice](double v) { return prezzoCodice ? QVariant(v) : QVariant(); };
        // Null and zero mean different things to the forms. PREZZO2 is null when Calcola gives
        // none, whatever prezzoCodice says; RISPARMIO is null when it is 0, and TRepLab2 hides its
        // discount on that null. RAEE stays a number and is tested for being above 0.
        righe->AddValues({r.codice,
                          r.interno,
                          r.descrizione,
                          r.confezione,
                          r.imballo,
                          r.misura1,
                          r.formato,
                          r.misura2,
                          r.week,
                          r.quantita,
                          r.lotto,
                          r.prodotto,
                          c.barcode,
                          c.stile,
                          c.anagrafica,
                          importo(c.prezzo1),
                          c.prezzo2 ? QVariant(*c.prezzo2) : QVariant(),
                          importo(c.prezzo3),
                          c.riferimento,
                          c.offerta,
                          c.tipoLis,
                          c.plu,
                          c.limite,
                          c.promozione,
                          c.periodo,
                          c.messaggio,
                          c.messaggio2,
                          c.risparmio != 0 ? QVariant(c.risparmio) : QVariant(),
                          c.raee,
                          eliminato ? QStringLiteral("S") : QString()});
    }
    // Adding rows is finished: go back to the first one before handing the table over.
    righe->First();
    return righe;
}

// Reads the rows of the Label table, ordered by Riga, for TRepEti1. Its columns differ from those
// of RigheEtichette: the article code is called ARTICOLO here, so the two tables are not
// interchangeable between forms.
std::unique_ptr<rep::TableSource> RigheLabel(db::Database &local)
{
    auto righe = std::make_unique<rep::TableSource>();
    const QStringList colonne{QStringLiteral("ARTICOLO"), QStringLiteral("DESCRIZIONE"),
                              QStringLiteral("BARCODE"),  QStringLiteral("STILE"),
                              QStringLiteral("LOTTO"),    QStringLiteral("INTERNO"),
                              QStringLiteral("PREZZO1")};
    righe->SetColumns(colonne);
    // The selected fields stand in the same order as colonne, because the loop below copies them
    // by index. Extend both together.
    QSqlQuery q =
        local.Run(QStringLiteral("SELECT Articolo, Descrizione, Barcode, Stile, Lotto, Interno, Prezzo1 "
                                 "FROM Label ORDER BY Riga"));
    while (db::Avanti(q)) {
        QList<QVariant> valori;
        for (int i = 0; i < colonne.size(); ++i)
            valori << q.value(i);
        righe->AddValues(valori);
    }
    righe->First();
    return righe;
}

// Sets up what the label forms share: the page, the columns and the empty detail band. Derived
// constructors run after this one and so find the band and the label's measures ready to place
// their elements.
TRepEtichette::TRepEtichette(QObject *owner, const QString &titolo, const FormatoEtichetta &formato,
                             std::unique_ptr<rep::TableSource> righe)
    : printing::ReportForm(owner), m_formato(formato), m_colore(ColoreAzienda()), m_righe(std::move(righe))
{
    // Called before any measure of the layout is put to use for the page and the band.
    ControllaFormato(formato);
    QuickRep1.SetTitle(titolo);
    rep::PageSetup &pagina = QuickRep1.Page();
    pagina.SetSize(formato.larghezzaPagina, formato.altezzaPagina);
    pagina.SetMargins(formato.margineSinistro, formato.margineAlto, formato.margineDestro,
                      formato.margineBasso);
    // The band receives a bare pointer while m_righe keeps ownership, so the table must not be
    // replaced once this is done. TRepInfo, which needs more columns, changes the rows inside the
    // same object instead.
    m_etichetta = &QuickRep1.SetDetail(m_righe.get(), formato.altezzaEtichette);
    m_etichetta->SetColumns(formato.numeroColonne, formato.spazioColonne);
    m_larghezza = formato.LarghezzaEtichetta();
    m_altezza = formato.altezzaEtichette;
    // A sheet of labels with nothing to print has no page.
    QuickRep1.SetPrintIfEmpty(false);
}

TRepEtichette::~TRepEtichette() = default;

// Places the layout's logo on the label. The printed size comes from the layout's pixel measures
// and not from the picture: 100 pixels at scala 1.5 give 100 * 0.2646 * 1.5 = 39.69 mm. With
// centrato the left argument is ignored.
void TRepEtichette::AggiungiLogo(double left, double top, double scala, bool centrato)
{
    // A layout that names no logo prints without one; one it names must load.
    if (m_formato.logo.isEmpty()) return;
    const QImage immagine = CaricaLogo(m_formato);
    const double larghezza = m_formato.logoLarghezza * kMmPerPixel * scala;
    const double altezza = m_formato.logoAltezza * kMmPerPixel * scala;
    auto &logo = m_etichetta->Add<rep::Image>(
        QStringLiteral("Logo"), centrato ? (m_larghezza - larghezza) / 2 : left, top, larghezza, altezza);
    logo.SetImage(immagine);
    // The picture fills the measures the layout states, even where its proportions differ, because
    // the forms work out the position of their texts from those same measures.
    logo.SetKeepAspect(false);
}

// The shelf tag, and the form used when no other family matches. Positions run from the logo's
// right edge, from the label's right side (w) and from its bottom (h), so the tag adapts to the
// layout's size.
TRepLab1::TRepLab1(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe,
                   const OpzioniEtichette &opzioni)
    : TRepEtichette(owner, QStringLiteral("Stampa Frontalini"), formato, std::move(righe))
{
    rep::Band &band = Etichetta();
    const double w = Larghezza(), h = Altezza();
    AggiungiLogo(1, 1, 1);
    // Texts begin 2 mm past the logo's width: a 100-pixel logo gives 26.46 + 2 = 28.46. Without a
    // logo, CreaReportEtichette has set the width to 0 and they begin at 2.
    const double x = formato.logoLarghezza * kMmPerPixel + 2;
    Campo(band, QStringLiteral("DESCRIZIONE"), x, 1, w - x - 1, 5, 10, true);
    Campo(band, QStringLiteral("IMBALLO"), x, 7, 7, 4);
    Campo(band, QStringLiteral("MISURA1"), x + 7, 7, 7, 4);
    Campo(band, QStringLiteral("FORMATO"), x + 14, 7, 10, 4);
    Campo(band, QStringLiteral("CONFEZIONE"), x + 24, 7, 10, 4);
    Scritta(band, QStringLiteral("Al"), x, 11, 5, 4, QStringLiteral("al"));
    Campo(band, QStringLiteral("MISURA2"), x + 5, 11, 7, 4);
    // The price takes the right of the tag; what stands beside it ends before it.
    const double prezzoLeft = w - 41;
    // The width runs from x + 12 to 1 mm before the price, but is never under 5 mm. With w = 100
    // and x = 28.46 the price starts at 59 and this field gets 58 - 40.46 = 17.54 mm.
    Campo(band, QStringLiteral("RIFERIMENTO"), x + 12, 11, std::max(prezzoLeft - 1 - (x + 12), 5.0), 4)
        .SetShrinkTo(5);
    Campo(band, QStringLiteral("PROMOZIONE"), x, 15, std::min(40.0, prezzoLeft - 1 - x), 4, 8, true)
        .GetFont()
        .color = m_colore;
    auto &prezzo = Campo(band, QStringLiteral("PREZZO1"), prezzoLeft, 7, 40, 9, 20, true, rep::Align::Right);
    auto &barcode =
        band.Add<rep::Barcode>(QStringLiteral("Barcode"), 1, h - 15, 36, 10, rep::Symbology::Ean13);
    barcode.SetField(QStringLiteral("BARCODE"));
    auto &eliminato =
        Scritta(band, QStringLiteral("Eliminato"), 38, h - 15, 6, 4, QStringLiteral("E*"), 8, true);
    auto &raee = Scritta(band, QStringLiteral("LabelRaee"), 38, h - 10, w - 60, 4,
                         QStringLiteral("Prezzo Comprensivo Eco-Contributo RAEE"), 6);
    auto &importoRaee =
        Campo(band, QStringLiteral("RAEE"), w - 21, h - 10, 20, 4, 6, false, rep::Align::Right);
    // The bottom line from the right: list, PLU and week keep their room, the code takes the rest
    // (a thirteen-digit EAN fits the tag of a two-column sheet) and shrinks before it runs on.
    Campo(band, QStringLiteral("TIPOLIS"), w - 11, h - 5, 10, 4, 7, false, rep::Align::Right);
    Campo(band, QStringLiteral("PLU"), w - 26, h - 5, 14, 4, 7);
    Campo(band, QStringLiteral("WEEK"), w - 35, h - 5, 8, 4, 7);
    // Starts right of the 36 mm barcode and ends 1 mm before WEEK, which begins at w - 35. On a
    // 100 mm tag that leaves 100 - 36 - 38 = 26 mm; narrow tags still get 5.
    Campo(band, QStringLiteral("ANAGRAFICA"), 38, h - 5, std::max(w - 36 - 38, 5.0), 4, 7).SetShrinkTo(5);
    const bool variaColore = formato.variaColore;
    // The callback runs at print time, after this constructor has returned, so opzioni and
    // variaColore are copied in and the elements are captured as pointers to the ones the band
    // holds. Capturing the local references themselves would tie the callback to this
    // constructor's scope.
    band.BeforePrint = [opzioni, variaColore, prezzo = &prezzo, barcode = &barcode, eliminato = &eliminato,
                        raee = &raee, importoRaee = &importoRaee](rep::PrintContext &ctx) {
        const rep::DataSource &r = *ctx.rows;
        const QString offerta = r.Value(QStringLiteral("OFFERTA")).toString();
        // Rows without a price (the box unticked) have no "NO" either, and are left out too.
        if (opzioni.saltaPromozioni && offerta != QLatin1String("NO")) {
            // Leaving here skips the element settings below, which is harmless because the band is
            // not printed and the next row that does print sets them all again.
            ctx.printBand = false;
            return;
        }
        BarcodePerStile(*barcode, r, true);
        // Both outcomes assign a colour, so that black returns after a row on offer; setting only
        // the brown would carry it over to the rows that follow.
        prezzo->GetFont().color =
            offerta == QLatin1String("SI") && variaColore ? kMarrone : QColor(Qt::black);
        eliminato->SetVisible(r.Value(QStringLiteral("ELIMINATO")).toString() == QLatin1String("S"));
        const bool conRaee = r.Value(QStringLiteral("RAEE")).toDouble() > 0;
        raee->SetVisible(conRaee);
        importoRaee->SetVisible(conRaee);
    };
}

// The label for rows of the Label table, hence the ARTICOLO column. It takes no print options and
// prints no price.
TRepEti1::TRepEti1(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe)
    : TRepEtichette(owner, QStringLiteral("Etichette"), formato, std::move(righe))
{
    rep::Band &band = Etichetta();
    const double w = Larghezza(), h = Altezza();
    Campo(band, QStringLiteral("DESCRIZIONE"), 1, 1, w - 2, 4, 7, true);
    Scritta(band, QStringLiteral("Ns"), 1, 5, 6, 4, QStringLiteral("Ns."), 7);
    Campo(band, QStringLiteral("INTERNO"), 7, 5, w - 8, 4, 7);
    Scritta(band, QStringLiteral("Ref"), 1, 9, 7, 4, QStringLiteral("Ref:"), 7);
    Campo(band, QStringLiteral("ARTICOLO"), 8, 9, w - 9, 4, 7);
    // The barcode fills what is left under the texts, less 1 mm at the bottom: a 30 mm label gives
    // 16 mm of bars. Labels lower than 18 mm keep the 4 mm minimum.
    auto &barcode = band.Add<rep::Barcode>(QStringLiteral("Barcode"), 1, 13, w - 2, std::max(h - 14, 4.0),
                                           rep::Symbology::Ean13);
    barcode.SetField(QStringLiteral("BARCODE"));
    // Code 39 is not allowed on this label, so a row with that style prints without a barcode.
    band.BeforePrint = [barcode = &barcode](rep::PrintContext &ctx) {
        BarcodePerStile(*barcode, *ctx.rows, false);
    };
}

// One layout for two families: the offer label, and the poster that TRepLab3 asks for with
// locandina. The poster has larger type and logo, leaves out the barcode, the RAEE note and the
// reference line, and shows another price in the large place.
TRepLab2::TRepLab2(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe,
                   const OpzioniEtichette &opzioni, bool locandina)
    : TRepEtichette(owner,
                    locandina ? QStringLiteral("Stampa Locandine Offerte") : QStringLiteral("Stampa Offerte"),
                    formato, std::move(righe))
{
    rep::Band &band = Etichetta();
    const double w = Larghezza(), h = Altezza();
    const double grande = locandina ? 40 : 26;
    Campo(band, QStringLiteral("PROMOZIONE"), 1, 0, w - 2, 6, locandina ? 16 : 12, true, rep::Align::Center)
        .GetFont()
        .color = m_colore;
    auto &cornice =
        band.Add<rep::Shape>(QStringLiteral("Cornice"), 1, 6, w - 2, h - 7, rep::ShapeKind::Rectangle);
    cornice.SetPen(0.5, m_colore);
    Campo(band, QStringLiteral("PERIODO"), w - 62, 7, 59, 4, 8, false, rep::Align::Right);
    Scritta(band, QStringLiteral("Esaurimento"), w - 62, 11, 59, 4,
            QStringLiteral("Fino ad esaurimento scorte"), 8, false, rep::Align::Right);
    AggiungiLogo(3, 7, locandina ? 1.5 : 1);
    // The texts start below the logo and must use the same scale as the call above. An 80-pixel
    // logo gives 8 + 21.17 = 29.17 mm on the offer, 8 + 31.75 = 39.75 on the poster, and just 8
    // without a logo.
    const double y = 8 + formato.logoAltezza * kMmPerPixel * (locandina ? 1.5 : 1);
    Campo(band, QStringLiteral("DESCRIZIONE"), 3, y, w - 6, 7, locandina ? 18 : 12, true);
    Campo(band, QStringLiteral("IMBALLO"), 3, y + 8, 7, 4);
    Campo(band, QStringLiteral("MISURA1"), 10, y + 8, 7, 4);
    Campo(band, QStringLiteral("FORMATO"), 17, y + 8, 10, 4);
    Campo(band, QStringLiteral("CONFEZIONE"), 27, y + 8, 10, 4);
    Campo(band, QStringLiteral("INTERNO"), 3, y + 12, 30, 4);
    // These two stay null on the poster; the callback captures the pointers by value and tests
    // them before use.
    rep::Barcode *barcode = nullptr;
    rep::Label *raee = nullptr;
    if (!locandina) {
        Scritta(band, QStringLiteral("Al"), 3, y + 16, 5, 4, QStringLiteral("al"));
        Campo(band, QStringLiteral("MISURA2"), 8, y + 16, 7, 4);
        Campo(band, QStringLiteral("RIFERIMENTO"), 15, y + 16, 40, 4);
        barcode =
            &band.Add<rep::Barcode>(QStringLiteral("Barcode"), 3, h - 17, 36, 10, rep::Symbology::Ean13);
        barcode->SetField(QStringLiteral("BARCODE"));
        raee = &Scritta(band, QStringLiteral("LabelRaee"), 3, h - 6, 60, 4,
                        QStringLiteral("Prezzo comprensivo Eco-contributo RAEE"), 6);
    }
    auto &sconto =
        Scritta(band, QStringLiteral("Sconto"), w - 62, y, 59, 7, QString(), 14, true, rep::Align::Right);
    sconto.GetFont().color = m_colore;
    // The small place, then the large one, above the frame's bottom edge.
    const double yGrande = h - 3 - grande * 0.45, yPiccolo = yGrande - 7;
    auto &messaggio = Campo(band, QStringLiteral("MESSAGGIO"), w - 92, yPiccolo, 40, 6, 10);
    // The small price and the struck-out one share the same spot, so the callback must never show
    // both for one row.
    auto &piccolo =
        Campo(band, QStringLiteral("PREZZO1"), w - 52, yPiccolo, 49, 6, 12, true, rep::Align::Right);
    auto &barrato =
        Campo(band, QStringLiteral("PREZZO3"), w - 52, yPiccolo, 49, 6, 12, false, rep::Align::Right);
    barrato.GetFont().strikeOut = true;
    // The large place holds a price of four whole digits at its size ("1.234,56"); the words
    // before it stand to its left.
    const double larghezzaGrande = locandina ? 100 : 69;
    // The 40 mm of words end 1 mm before the large price. On the offer they run from w - 113 to w
    // - 73 and the price starts at w - 72; on the poster the price starts at w - 103.
    auto &messaggio2 =
        Campo(band, QStringLiteral("MESSAGGIO2"), w - 3 - larghezzaGrande - 41, yGrande + 2, 40, 6, 10);
    auto &prezzoGrande = Campo(band, QStringLiteral("PREZZO1"), w - 3 - larghezzaGrande, yGrande,
                               larghezzaGrande, grande * 0.4, grande, true, rep::Align::Right);
    prezzoGrande.SetShrinkTo(grande / 2);
    const bool precedente = opzioni.prezzoPrecedente;
    // Chooses per row between three arrangements of the prices: the large price alone, the new
    // price with the old one struck out, or a large total with a smaller PREZZO1 above it. Each
    // path sets the field of the large price and the visibility of the elements around it, since
    // the previous row may have left them otherwise.
    band.BeforePrint = [=, sconto = &sconto, messaggio = &messaggio, piccolo = &piccolo, barrato = &barrato,
                        messaggio2 = &messaggio2, prezzoGrande = &prezzoGrande](rep::PrintContext &ctx) {
        const rep::DataSource &r = *ctx.rows;
        if (barcode) BarcodePerStile(*barcode, r, false);
        if (raee) raee->SetVisible(r.Value(QStringLiteral("RAEE")).toDouble() > 0);
        const QVariant risparmio = r.Value(QStringLiteral("RISPARMIO"));
        if (!precedente) {
            // Without the previous price the large place shows the price alone.
            for (rep::Element *e :
                 std::initializer_list<rep::Element *>{sconto, messaggio, piccolo, barrato, messaggio2})
                e->SetVisible(false);
            prezzoGrande->SetField(QStringLiteral("PREZZO1"));
            return;
        }
        // A null RISPARMIO, which RigheEtichette writes for 0, hides the discount; a value of 15
        // prints "Sconto 15%".
        sconto->SetVisible(!risparmio.isNull());
        sconto->SetText(QStringLiteral("Sconto ") + risparmio.toString() + QStringLiteral("%"));
        // The opening word of MESSAGGIO selects the arrangement, so a change to that text where it
        // is produced must be matched here. With PREZZO1 at 8 and PREZZO3 at 10, the large place
        // shows 8 and the small one shows 10 struck out.
        if (r.Value(QStringLiteral("MESSAGGIO")).toString().startsWith(QLatin1String("Invece"))) {
            prezzoGrande->SetField(QStringLiteral("PREZZO1"));
            messaggio->SetVisible(true);
            barrato->SetVisible(true);
            piccolo->SetVisible(false);
            messaggio2->SetVisible(false);
            return;
        }
        messaggio2->SetVisible(true);
        // Otherwise the large place shows PREZZO2 on the poster and PREZZO3 on the offer. PREZZO1
        // with its message appears small above it, always on the poster but on the offer only if
        // the row has a discount.
        prezzoGrande->SetField(locandina ? QStringLiteral("PREZZO2") : QStringLiteral("PREZZO3"));
        const bool unitario = locandina || !risparmio.isNull();
        messaggio->SetVisible(unitario);
        piccolo->SetVisible(unitario);
        barrato->SetVisible(false);
    };
}

// Adds nothing of its own: it is TRepLab2 with locandina set, so changes to the poster belong in
// that constructor.
TRepLab3::TRepLab3(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe,
                   const OpzioniEtichette &opzioni)
    : TRepLab2(owner, formato, std::move(righe), opzioni, true)
{
}

// Shows only the logo, the description and a large framed price. Nothing varies by row beyond the
// field values, so there is no BeforePrint.
TRepLab4::TRepLab4(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe)
    : TRepEtichette(owner, QStringLiteral("Stampa Locandine Offerte"), formato, std::move(righe))
{
    rep::Band &band = Etichetta();
    const double w = Larghezza(), h = Altezza();
    AggiungiLogo(2, 2, 1.5);
    const double x = formato.logoLarghezza * kMmPerPixel * 1.5 + 4;
    Campo(band, QStringLiteral("DESCRIZIONE"), x, 2, w - x - 2, 9, 16, true);
    const double top = 4 + formato.logoAltezza * kMmPerPixel * 1.5;
    // The frame takes 70% of the label's width with 15% free on either side, and reaches down to 3
    // mm from the bottom edge, with a minimum height of 10 mm.
    auto &cornice = band.Add<rep::Shape>(QStringLiteral("Cornice"), w * 0.15, top, w * 0.7,
                                         std::max(h - top - 3, 10.0), rep::ShapeKind::Rectangle);
    cornice.SetPen(0.5, m_colore);
    // The 16 mm price is centred on the frame's height: a 50 mm frame puts it 17 mm below the
    // frame's top.
    Campo(band, QStringLiteral("PREZZO1"), w * 0.15, top + (cornice.Height() - 16) / 2, w * 0.7, 16, 40, true,
          rep::Align::Center);
}

// The smallest tag: description on top, code and price measured from the bottom edge, no logo and
// no barcode.
TRepLab5::TRepLab5(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe,
                   const OpzioniEtichette &opzioni)
    : TRepEtichette(owner, QStringLiteral("Stampa Frontalini"), formato, std::move(righe))
{
    rep::Band &band = Etichetta();
    const double w = Larghezza(), h = Altezza();
    Campo(band, QStringLiteral("DESCRIZIONE"), 1, 1, w - 2, 4, 7, true);
    Campo(band, QStringLiteral("ANAGRAFICA"), 1, h - 9, w - 2, 4, 6);
    Campo(band, QStringLiteral("PREZZO1"), 8, h - 5, w - 9, 4, 9, true, rep::Align::Right);
    // The currency text is hidden along with the price: without prezzoCodice, PREZZO1 is null and
    // the currency would stand alone.
    Scritta(band, QStringLiteral("Divisa"), 1, h - 5, 8, 4, app::Setting(QStringLiteral("DIVISA")), 7)
        .SetVisible(opzioni.prezzoCodice);
}

// An information sheet per row, with the article's title and notes. The table built by
// RigheEtichette lacks those two columns, so this constructor rebuilds its rows before placing any
// element.
TRepInfo::TRepInfo(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe,
                   const OpzioniEtichette &opzioni)
    : TRepEtichette(owner, QStringLiteral("Stampa Locandine Informazioni"), formato, std::move(righe))
{
    // The article's brand and notes come from the archive, row by row.
    rep::TableSource &r = Righe();
    QList<QVariantMap> schede;
    // The enlarged rows are gathered apart and put in place only after the loop, since SetRows
    // replaces the very rows being walked here.
    for (r.First(); !r.Eof(); r.Next()) {
        QVariantMap riga;
        for (const QString &campo : r.FieldNames())
            riga.insert(campo, r.Value(campo));
        QSqlQuery a = Dati->Database2->Run(QStringLiteral("SELECT Marca, Id_Art, Descriz, Note FROM ARTICOLI "
                                                          "WHERE Cod_Art = ?"),
                                           {r.Value(QStringLiteral("CODICE"))});
        if (db::Avanti(a)) {
            const QString marca = a.value(0).toString().trimmed();
            // With a brand the title is brand and article code, such as "Alfa - 123"; without one
            // it is the article's description.
            riga.insert(QStringLiteral("TITOLO"),
                        marca.isEmpty() ? a.value(2).toString()
                                        : marca + QStringLiteral(" - ") + a.value(1).toString());
            riga.insert(QStringLiteral("NOTE"), a.value(3).toString());
        } else {
            // An article not found in the archive keeps its sheet, with both texts empty, so every
            // row carries the same keys.
            riga.insert(QStringLiteral("TITOLO"), QString());
            riga.insert(QStringLiteral("NOTE"), QString());
        }
        schede << riga;
    }
    const QStringList nomi = r.FieldNames();
    r.SetRows(schede);
    r.SetDisplayFormat(QStringLiteral("PREZZO1"), QStringLiteral("###,###,##0.00"));
    rep::Band &band = Etichetta();
    const double w = Larghezza(), h = Altezza();
    AggiungiLogo(0, 2, 1, true);
    const double y = 4 + formato.logoAltezza * kMmPerPixel;
    Campo(band, QStringLiteral("TITOLO"), 2, y, w - 4, 8, 14, true, rep::Align::Center);
    Scritta(band, QStringLiteral("Scheda"), 2, y + 9, w - 4, 6, QStringLiteral("SCHEDA TECNICA"), 11, true,
            rep::Align::Center);
    // The notes take the height between the heading and the price: they start at y + 17 and end at
    // h - 13, 2 mm above the price. The layout may override font family and size; otherwise the
    // 8-point default of Campo holds.
    auto &note = Campo(band, QStringLiteral("NOTE"), 2, y + 17, w - 4, std::max(h - y - 30, 5.0));
    if (!formato.carattere.isEmpty()) note.GetFont().family = formato.carattere;
    if (formato.dimensione > 0) note.GetFont().size = formato.dimensione;
    note.SetWordWrap(true);
    Campo(band, QStringLiteral("PREZZO1"), w - 52, h - 11, 50, 9, 18, true, rep::Align::Right)
        .SetVisible(opzioni.prezzoCodice);
}

// Prints the articles of origine in columns on A4. It stands apart from the label forms: it reads
// the article archive directly and owns a table with its own columns.
TRepCata::TRepCata(QObject *owner, db::Database &main, const OrigineCatalogo &origine)
    : printing::ReportForm(owner)
{
    QuickRep1.SetTitle(QStringLiteral("Catalogo Prodotti"));
    QuickRep1.Description() = QStringList{QStringLiteral("Catalogo Prodotti"), QString()};
    FormatoEtichetta formato;
    formato.margineAlto = formato.margineBasso = formato.margineSinistro = formato.margineDestro = 10;
    FormatoEtichetta primo;
    // The first layout of the "Catalogo" family supplies only margins and column spacing. Without
    // one, the 10 mm margins set above stay.
    if (PrimoFormatoFamiglia(main, QStringLiteral("Catalogo"), primo)) {
        formato.margineAlto = primo.margineAlto;
        formato.margineBasso = primo.margineBasso;
        formato.margineSinistro = primo.margineSinistro;
        formato.margineDestro = primo.margineDestro;
        formato.spazioColonne = primo.spazioColonne;
    }
    // A column count of zero or less falls back to 2, which also keeps the division for the column
    // width below valid.
    const int colonne = origine.colonne > 0 ? origine.colonne : 2;
    rep::PageSetup &pagina = QuickRep1.Page();
    pagina.SetA4(rep::Orientation::Portrait);
    pagina.SetMargins(formato.margineSinistro, formato.margineAlto, formato.margineDestro,
                      formato.margineBasso);

    const QString testata = app::Setting(QStringLiteral("T_PAGINA")).trimmed();
    const QString piede = app::Setting(QStringLiteral("P_PAGINA")).trimmed();
    const QString nonDisponibile = app::Setting(QStringLiteral("NONDISPONIBILE")).trimmed();
    // Read only after page size and margins are set, since it depends on both.
    const double larghezza = pagina.BodyWidth();
    // A picture the settings name must load; one they leave empty is not printed.
    if (!testata.isEmpty()) {
        ControllaImmagine(testata);
        QuickRep1.AddBand(rep::BandKind::PageHeader, 30)
            .Add<rep::Image>(QStringLiteral("Testata"), 0, 0, larghezza, 28, testata);
    }
    if (!piede.isEmpty()) {
        ControllaImmagine(piede);
        QuickRep1.AddBand(rep::BandKind::PageFooter, 20)
            .Add<rep::Image>(QStringLiteral("Piede"), 0, 2, larghezza, 18, piede);
    }

    const bool ean = app::SettingYes(QStringLiteral("EANCATALOGO"));
    m_righe = std::make_unique<rep::TableSource>();
    m_righe->SetColumns({QStringLiteral("ID_ART"), QStringLiteral("DESCRIZ"), QStringLiteral("NOTE"),
                         QStringLiteral("FOTO"), QStringLiteral("EAN")});
    // Articles keep the order of origine.articoli. Those without stock, when soloGiacenza asks for
    // it, and those no longer in the archive are left out without an error.
    for (const int codice : origine.articoli) {
        if (origine.soloGiacenza && Dati->Giacenza(codice) <= 0) continue;
        QSqlQuery a = main.Run(
            QStringLiteral("SELECT Id_Art, Descriz, Note, Foto FROM ARTICOLI WHERE Cod_Art = ?"), {codice});
        if (!db::Avanti(a)) continue;
        QString foto = a.value(3).toString().trimmed();
        // An empty or vanished photo is replaced by the NONDISPONIBILE picture, which is checked
        // only when an article needs it. If that setting is empty too, the row carries an empty
        // file name.
        if (foto.isEmpty() || !QFileInfo::exists(foto)) {
            if (!nonDisponibile.isEmpty()) ControllaImmagine(nonDisponibile);
            foto = nonDisponibile;
        }
        // At most one EAN is taken per article. With EANCATALOGO off no query is run and the code
        // stays empty, which hides the barcode at print time.
        const QString codiceEan =
            ean ? main.SelectValue(QStringLiteral("SELECT FIRST 1 Id_For FROM LISTFOR WHERE Cod_Art = ? AND "
                                                  "TipoCodice = 'EAN'"),
                                   {codice})
                      .toString()
                      .trimmed()
                : QString();
        m_righe->AddValues({a.value(0), a.value(1), a.value(2).toString(), foto, codiceEan});
    }
    m_righe->First();
    rep::Band &band = QuickRep1.SetDetail(m_righe.get(), 70);
    band.SetColumns(colonne, formato.spazioColonne);
    // Body width less the gaps between columns, shared equally: 190 mm with two columns and a 5 mm
    // gap gives 185 / 2 = 92.5 mm.
    const double w = (larghezza - formato.spazioColonne * (colonne - 1)) / colonne;
    auto &foto = band.Add<rep::Image>(QStringLiteral("Foto"), 2, 2, w - 4, 34);
    Campo(band, QStringLiteral("ID_ART"), 2, 38, w - 4, 4, 8, true);
    Campo(band, QStringLiteral("DESCRIZ"), 2, 42, w - 4, 4, 8);
    auto &barcode = band.Add<rep::Barcode>(QStringLiteral("Ean"), 2, 46, std::min(w - 4, 40.0), 12,
                                           rep::Symbology::Ean13);
    barcode.SetField(QStringLiteral("EAN"));
    Campo(band, QStringLiteral("NOTE"), 2, 59, w - 4, 10, 7).SetWordWrap(true);
    // The picture's file differs per row, so it is set here rather than when the element is
    // created.
    band.BeforePrint = [foto = &foto, barcode = &barcode](rep::PrintContext &ctx) {
        foto->SetFileName(ctx.rows->Value(QStringLiteral("FOTO")).toString());
        barcode->SetVisible(!ctx.rows->Value(QStringLiteral("EAN")).toString().isEmpty());
    };
}

TRepCata::~TRepCata() = default;

// Chooses the form for the layout's family and builds its rows. Callers must be ready for a null
// result, which is what "Segnacolli" gives; errors such as a logo that does not load leave as
// exceptions from the constructors.
std::unique_ptr<printing::ReportForm>
CreaReportEtichette(QObject *owner, const FormatoEtichetta &formato, const ListaEtichette &lista,
                    const LayoutEtichetta &layout, const OpzioniEtichette &opzioni, const VistaLista &vista)
{
    const QString &f = formato.famiglia;
    if (f == QLatin1String("Segnacolli")) return nullptr;
    // Without a logo its room goes to the texts beside and below it.
    FormatoEtichetta senzaLogo = formato;
    // The forms compute text positions from these measures without looking at the logo's name, so
    // both must be zero for the space to close up.
    if (formato.logo.isEmpty()) senzaLogo.logoLarghezza = senzaLogo.logoAltezza = 0;
    // This family and "Etichetta" return before RigheEtichette is called, as neither uses its
    // table: the catalogue needs only the article codes in view, and "Etichetta" reads the Label
    // table, ignoring lista and vista.
    if (f == QLatin1String("Catalogo")) {
        OrigineCatalogo origine;
        origine.colonne = formato.numeroColonne;
        for (const RigaLista &r : lista.RigheLista(vista))
            origine.articoli << r.codice;
        return std::make_unique<TRepCata>(owner, *Dati->Database2, origine);
    }
    if (f == QLatin1String("Etichetta"))
        return std::make_unique<TRepEti1>(owner, senzaLogo, RigheLabel(*Dati->Database3));
    auto righe = RigheEtichette(lista, layout, opzioni.prezzoCodice, vista);
    if (f == QLatin1String("Offerta"))
        return std::make_unique<TRepLab2>(owner, senzaLogo, std::move(righe), opzioni);
    if (f == QLatin1String("Locandina"))
        return std::make_unique<TRepLab3>(owner, senzaLogo, std::move(righe), opzioni);
    if (f == QLatin1String("FuoriBanco"))
        return std::make_unique<TRepLab4>(owner, senzaLogo, std::move(righe));
    if (f == QLatin1String("Blister"))
        return std::make_unique<TRepLab5>(owner, senzaLogo, std::move(righe), opzioni);
    if (f == QLatin1String("Note"))
        return std::make_unique<TRepInfo>(owner, senzaLogo, std::move(righe), opzioni);
    // "Battente", and a layout of no known family, print shelf tags.
    return std::make_unique<TRepLab1>(owner, senzaLogo, std::move(righe), opzioni);
}

namespace {

// The articles of the selection dialog's query, in its order.
QList<int> ArticoliSelezione(TSListini &selezione)
{
    // Runs the dialog's SQL in a query of its own, so that reading to the end does not move the
    // cursor of the dialog's Query1.
    db::Query query(Dati->Database2);
    query.SetSQL(selezione.Query1->SQL());
    // Setting the SQL does not bring the dialog's values along, so each parameter is filled from
    // the one of the same name, ignoring case, before the query opens.
    for (db::Param &param : query.Params())
        for (db::Param &source : selezione.Query1->Params())
            if (source.Name().compare(param.Name(), Qt::CaseInsensitive) == 0) param.SetValue(source.Value());
    query.Open();
    QList<int> articoli;
    for (query.First(); !query.Eof(); query.Next())
        articoli << query.FieldByName(QStringLiteral("COD_ART")).AsInteger();
    return articoli;
}

} // namespace

// Registers the catalogue as report 151. The check on the number makes repeated calls harmless.
void RegisterLabelReports()
{
    if (app::IsRegistered(151)) return;
    app::RegisterReport(151, [](const app::ReportContext &context) {
        // The selection is read when the report is requested, not at registration, so the dialog
        // must exist by then; the message tells the user to open it.
        if (SListini == nullptr || SListini->Query1 == nullptr)
            throw db::Error(QStringLiteral("Aprire \"Selezione Articoli\" per stampare il catalogo."));
        OrigineCatalogo origine;
        origine.articoli = ArticoliSelezione(*SListini);
        bool numero = false;
        // Text that is not a number means 2 columns. A typed zero or negative number passes
        // through here and is turned into 2 by TRepCata.
        origine.colonne = SListini->MaskEdit4->text().trimmed().toInt(&numero);
        if (!numero) origine.colonne = 2;
        origine.soloGiacenza = SListini->CheckBox1->isChecked();
        // The form is not deleted here because the job handed back is taken from it; it is created
        // with context.owner as its owner. If the constructor throws, for example over a header
        // picture that cannot be read, no job is returned.
        auto *form = new TRepCata(context.owner, *Dati->Database2, origine);
        return form->Job();
    });
}

} // namespace pos
