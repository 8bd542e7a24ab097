/*
 * Turns a model row, the settings, the print manager's state and its buffered datasets into the
 * texts, fonts, sizes and visibility of an A4 document layout. Database rows go through RigaDi
 * into maps with upper-case keys, which ModelloDocumento and the deposit and customer lookups then
 * read. The footer is done in steps: SlotsIva and SlotsScadenze collect formatted texts,
 * ScriviSlotsIva and ScriviSlotsScadenze put them into numbered labels, and MostraSlotsPiede reads
 * the amounts back from those labels to decide what shows. The scans of the VAT summary and the
 * due dates move the dataset's own cursor, and the public functions leave it on the last row.
 * Report elements are found by name, so a layout must create them before these functions write to
 * them.
 */
#include "printing/RepVertDati.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/Money.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "platform/report/TextMeasure.h"
#include "printing/PrintBuffer.h"
#include "printing/RDialog.h"
#include "printing/ReportForm.h"

#include <QImageReader>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include <cmath>

namespace printing {

// The form owns both sources through Adopt; the returned pointers only refer to them and must not
// be deleted or used once the form is gone. Table2 holds the lines and Table1 the header.
SorgentiDocumento PreparaLayoutDocumento(ReportForm &form, TQRDialog &dialogo, const QStringList &descrizione)
{
    BufferDocumento &buffer = dialogo.Buffer();
    SorgentiDocumento sorgenti;
    // The cast is sound because the object is made as a DatasetSource in the same expression.
    sorgenti.righe =
        static_cast<rep::DatasetSource *>(form.Adopt(std::make_unique<rep::DatasetSource>(*buffer.Table2)));
    sorgenti.testata =
        static_cast<rep::DatasetSource *>(form.Adopt(std::make_unique<rep::DatasetSource>(*buffer.Table1)));
    form.QuickRep1.SetTitle(QStringLiteral("Stampa Documento"));
    form.QuickRep1.Description() = descrizione;
    return sorgenti;
}

namespace {

// Millimetres in a pixel at 96 pixels per inch, about 0.2646: a logo 200 pixels wide comes to
// about 52.9 mm.
constexpr double kMmPerPixel = 25.4 / 96;
// Zero has to come out as "0,00", the text MostraSlotsPiede compares with; a change of this mask
// needs the same change there.
const QString kMascheraImporti = QStringLiteral("###,###,##0.00");

db::Database &Principale()
{
    return *Dati->Database2;
}

// Reads the first row only. Keys are upper-cased because the case of a column name depends on the
// database and the query; of two columns with the same name the later one wins. An empty map
// stands for no row.
QVariantMap RigaDi(QSqlQuery &query)
{
    QVariantMap riga;
    if (!db::Avanti(query)) return riga;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        riga.insert(record.fieldName(i).toUpper(), query.value(i));
    return riga;
}

// The rows of the VAT summary with a taxable amount above 0 under a code.
bool HaImponibile(db::Dataset &riepilogo, int codice)
{
    // A row with a null code matches nothing, not even code 0, which is what a customer without a
    // COD_IVA gives. The scan stops on the matching row, so the cursor stays there until the
    // caller moves it.
    for (riepilogo.First(); !riepilogo.Eof(); riepilogo.Next())
        if (!riepilogo.FieldByName(QStringLiteral("Cod_Iva")).IsNull() &&
            riepilogo.FieldByName(QStringLiteral("Cod_Iva")).AsInteger() == codice &&
            riepilogo.FieldByName(QStringLiteral("Imponibile")).AsFloat() > 0)
            return true;
    return false;
}

// The comment may arrive as a byte array, which is read as UTF-8; a value of another type is
// converted as it is.
QString Commento(int codice)
{
    const QVariant commento =
        Principale().SelectValue(QStringLiteral("SELECT COMMENTO FROM IVA WHERE COD_IVA = ?"), {codice});
    return commento.typeId() == QMetaType::QByteArray ? QString::fromUtf8(commento.toByteArray())
                                                      : commento.toString();
}

} // namespace

// --- ModelloDocumento ---------------------------------------------------------------------------

ModelloDocumento ModelloDocumento::Leggi(const QString &codice)
{
    ModelloDocumento modello;
    QSqlQuery query = Principale().Run(QStringLiteral("SELECT * FROM MODELLI WHERE CODICE = ?"), {codice});
    modello.m_colonne = RigaDi(query);
    // A row that was found has at least one column, so an empty map means that no model has this
    // code.
    modello.m_trovato = !modello.m_colonne.isEmpty();
    return modello;
}

// Upper-cases the name to match the keys stored by RigaDi, so callers can write it in any case. A
// column that does not exist and a null one both give an empty string, which is how a missing
// model reads as all defaults.
QString ModelloDocumento::Testo(const QString &colonna) const
{
    const QVariant valore = m_colonne.value(colonna.toUpper());
    return valore.isNull() ? QString() : valore.toString();
}

// The text is not trimmed here, unlike in Intero: "s" or "S " reads as off.
bool ModelloDocumento::Si(const QString &colonna) const
{
    return Testo(colonna) == QLatin1String("S");
}

// Blanks around the number are accepted: " 12 " gives 12, while an empty text, "abc" or "2.5"
// gives `mancante`. A stored 0 or a negative number is returned as it is, so callers that need a
// positive value test it themselves.
int ModelloDocumento::Intero(const QString &colonna, int mancante) const
{
    bool ok = false;
    const int valore = Testo(colonna).trimmed().toInt(&ok);
    return ok ? valore : mancante;
}

// A negative number falls back too: with a default of 21, a column of 0 or -3 gives 21 and one of
// 30 gives 30.
int ModelloDocumento::Righe(int predefinite) const
{
    const int righe = Intero(QStringLiteral("Righe"), predefinite);
    return righe > 0 ? righe : predefinite;
}

// The flag tells a stored 0, a valid choice of no decimals, from an empty column: only the latter
// goes on to the setting. A setting that is not a number gives 0, the value toInt returns when it
// fails.
int ModelloDocumento::CifreDecimali() const
{
    bool ok = false;
    const int cifre = Testo(QStringLiteral("CifreDecimali")).trimmed().toInt(&ok);
    if (ok) return cifre;
    return app::Setting(QStringLiteral("DecimaliPrezzo")).trimmed().toInt();
}

// --- Company lines ------------------------------------------------------------------------------

namespace {

// One company line: its parts, each a caption and a value, joined by " - "; a part whose value is
// empty is left out, caption and all, so that a company whose heading is not filled yet prints
// no bare captions or separators.
QString RigaAzienda(std::initializer_list<std::pair<const char *, const char *>> parti)
{
    // With User_Citta empty and User_Iva "123" the line is "Partita Iva 123", with no separator
    // before it. When all values are empty the join gives an empty string, which Piene then drops.
    QStringList testi;
    for (const auto &[didascalia, colonna] : parti) {
        const QString valore = app::Setting(QLatin1String(colonna)).trimmed();
        if (!valore.isEmpty()) testi << QString::fromUtf8(didascalia) + valore;
    }
    return testi.join(QStringLiteral(" - "));
}

// The lines that hold something, in their order.
QStringList Piene(const QStringList &righe)
{
    QStringList piene;
    for (const QString &riga : righe)
        if (!riga.isEmpty()) piene << riga;
    return piene;
}

} // namespace

// The last entry is never empty, so Piene keeps it: without a pick-up place its caption prints
// alone, unlike the other captions. The list therefore has from one to six lines.
QStringList RigheAziendaVerticale(const QString &luogoRitiro)
{
    return Piene(
        {RigaAzienda({{"", "User_Name"}, {"", "User_Ind"}}),
         RigaAzienda({{"", "User_Citta"}, {"Partita Iva ", "User_Iva"}}),
         RigaAzienda({{"Iscrizione C.C.I.A.A. ", "User_CCIAA"}}),
         RigaAzienda({{"", "User_Trib"}, {"Capitale Sociale ", "User_Capit"}}),
         RigaAzienda({{"Telefono ", "User_Telefono"}, {"Fax ", "User_Fax"}, {"Email ", "User_Mail"}}),
         luogoRitiro.isEmpty() ? QStringLiteral("Luogo di ritiro:") : luogoRitiro});
}

// At most five lines: the one with User_Trib and User_Capit is not listed, nor is the e-mail
// address. The pick-up line follows the same rule as in portrait.
QStringList RigheAziendaOrizzontale(const QString &luogoRitiro)
{
    return Piene({RigaAzienda({{"", "User_Name"}, {"", "User_Ind"}}),
                  RigaAzienda({{"", "User_Citta"}, {"Partita Iva ", "User_Iva"}}),
                  RigaAzienda({{"Iscrizione C.C.I.A.A. ", "User_CCIAA"}}),
                  RigaAzienda({{"Telefono ", "User_Telefono"}, {"Fax ", "User_Fax"}}),
                  luogoRitiro.isEmpty() ? QStringLiteral("Luogo di ritiro:") : luogoRitiro});
}

// When no deposit has the number in MagRif both texts stay empty, and the company lines then print
// the bare pick-up caption. For a deposit that is found, a null column adds nothing but the blanks
// around it stay, so luogoRitiro is never empty.
Deposito DepositoRiferimento()
{
    Deposito deposito;
    QSqlQuery query = Principale().Run(
        QStringLiteral("SELECT UBICAZIONE, CAP, CITTA, PROV FROM DEPOSITI WHERE NUM_MAG = ?"),
        {app::SettingInteger(QStringLiteral("MagRif"))});
    const QVariantMap riga = RigaDi(query);
    if (riga.isEmpty()) return deposito;
    deposito.ubicazione = riga.value(QStringLiteral("UBICAZIONE")).toString();
    deposito.luogoRitiro = QStringLiteral("Luogo di ritiro ") + deposito.ubicazione + QLatin1Char(' ') +
                           riga.value(QStringLiteral("CAP")).toString() + QLatin1Char(' ') +
                           riga.value(QStringLiteral("CITTA")).toString() + QLatin1Char(' ') +
                           riga.value(QStringLiteral("PROV")).toString();
    return deposito;
}

void FontAzienda(rep::TextElement &element)
{
    rep::Font &font = element.GetFont();
    // An empty font name or a size of 0 or less keeps what the element already has. Colour and
    // style have no such fallback: they are overwritten on each call, with black and plain type
    // when the settings hold nothing usable.
    const QString carattere = app::Setting(QStringLiteral("Carattere"));
    if (!carattere.isEmpty()) font.family = carattere;
    const int dimensione = app::SettingInteger(QStringLiteral("Dimensione"));
    if (dimensione > 0) font.size = dimensione;
    bool numero = false;
    const uint colore = app::Setting(QStringLiteral("Colore")).trimmed().toUInt(&numero);
    // A colour value of the settings: red in the low byte, then green and blue.
    const uint bgr = numero ? colore : 0;
    // 255 gives pure red and 16711680 (0xFF0000) pure blue; bits above the third byte are ignored.
    // A negative number does not convert to unsigned and so gives black.
    font.color = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    const QString stile = app::Setting(QStringLiteral("Stile"));
    // The style is two digits, the first for bold and the second for italic: "10" is bold, "01"
    // italic, "11" both, and any other text neither.
    font.bold = stile == QLatin1String("10") || stile == QLatin1String("11");
    font.italic = stile == QLatin1String("01") || stile == QLatin1String("11");
}

void ImpostaLogo(rep::Image &logo, const ModelloDocumento &modello, double altezzaBanda)
{
    // The model's file wins over the settings' one, but the size comes from the settings in both
    // cases.
    QString file = modello.Testo(QStringLiteral("Logo")).trimmed();
    if (file.isEmpty()) file = app::Setting(QStringLiteral("Logo")).trimmed();
    double larghezza = app::SettingInteger(QStringLiteral("LogoLarghezza")) * kMmPerPixel;
    double altezza = app::SettingInteger(QStringLiteral("LogoAltezza")) * kMmPerPixel;
    // Keeps the proportions: 200 x 150 pixels are about 52.9 x 39.7 mm, and in a band of 30 mm
    // they become 40 x 30. The width has to be worked out first, while `altezza` still holds the
    // old height. The test above 0 keeps the division from a zero height.
    if (altezza > altezzaBanda && altezza > 0) {
        larghezza = altezzaBanda * larghezza / altezza;
        altezza = altezzaBanda;
    }
    logo.Resize(larghezza, altezza);
    // An unreadable picture leaves the logo out; the document prints without it.
    logo.SetFileName(!file.isEmpty() && QImageReader(file).canRead() ? file : QString());
    // A width or height that is not set in the settings hides the logo even when the file can be
    // read.
    logo.SetVisible(!logo.FileName().isEmpty() && larghezza > 0 && altezza > 0);
}

// --- Elements ---------------------------------------------------------------------------------

rep::Label &Didascalia(rep::Band &band, const QString &nome, double left, double top, double width,
                       const QString &testo)
{
    auto &label = band.Add<rep::Label>(nome, left, top, width, 3, testo);
    label.GetFont().size = 6;
    label.GetFont().bold = true;
    return label;
}

rep::Label &Testo(rep::Band &band, const QString &nome, double left, double top, double width,
                  const QString &testo, double punti)
{
    // The box grows with the type, 0.45 for each point: 8 points give a height of 3.6 and 10
    // points 4.5. Campo uses the same factor, so a text and a field of the same size and top line
    // up.
    auto &label = band.Add<rep::Label>(nome, left, top, width, punti * 0.45, testo);
    label.GetFont().size = punti;
    return label;
}

// `righe` can be any source, the header's as well as the lines'. The field keeps using it when the
// band prints, so it has to live as long as the band; sources adopted by the form do. Numbers are
// aligned right so that their decimals fall under each other.
rep::DataField &Campo(rep::Band &band, const QString &nome, double left, double top, double width,
                      const QString &campo, rep::DataSource *righe, bool numero, double punti)
{
    auto &field = band.Add<rep::DataField>(nome, left, top, width, punti * 0.45, campo);
    field.GetFont().size = punti;
    field.SetSource(righe);
    if (numero) field.SetAlignment(rep::Align::Right);
    return field;
}

rep::Label &Annotazioni(rep::Band &band, double left, double top, double width, double height, double punti)
{
    // The name is fixed, so a report that looks its elements up by name has room for one such box.
    auto &note = band.Add<rep::Label>(QStringLiteral("Note"), left, top, width, height);
    note.GetFont().size = punti;
    // Without this the box could change size with its text instead of keeping the width and height
    // given.
    note.SetAutoSize(false);
    note.SetWordWrap(true);
    return note;
}

// --- Slots --------------------------------------------------------------------------------------

QString Importo(double valore)
{
    // An amount that rounds to nothing, such as 0.004, also gives "0,00" and so counts as zero in
    // MostraSlotsPiede.
    return FormatFloat(kMascheraImporti, valore);
}

QVector<SlotIva> SlotsIva(db::Dataset &riepilogo, bool soloNonZero)
{
    QVector<SlotIva> elenco;
    const bool stampaOmaggio = app::SettingYes(QStringLiteral("ImponibileOmaggio"));
    // The limit counts the slots filled, not the rows read, so a skipped row does not use up one
    // of the five.
    for (riepilogo.First(); !riepilogo.Eof() && elenco.size() < 5; riepilogo.Next()) {
        // The filter looks at Imponibile, while the amount printed further down comes from
        // ImponibileOmaggio or ImponibileNetto.
        if (soloNonZero && riepilogo.FieldByName(QStringLiteral("Imponibile")).AsFloat() == 0) continue;
        if (riepilogo.FieldByName(QStringLiteral("Cod_Iva")).AsInteger() <= 0) continue;
        const double omaggio = riepilogo.FieldByName(QStringLiteral("ImponibileOmaggio")).AsFloat();
        SlotIva slot;
        // Cod_Iva serves only to filter the rows; the code that prints is IdIva.
        slot.codice = riepilogo.FieldByName(QStringLiteral("IdIva")).AsString();
        // With ImponibileOmaggio 50 and ImponibileNetto 0 the slot reads "50,00" when the setting
        // is on and "0,00" when it is off. The tax is the same in both cases.
        slot.imponibile = Importo(stampaOmaggio && omaggio != 0
                                      ? omaggio
                                      : riepilogo.FieldByName(QStringLiteral("ImponibileNetto")).AsFloat());
        slot.imposta = Importo(riepilogo.FieldByName(QStringLiteral("Imposta")).AsFloat());
        slot.descrizione = riepilogo.FieldByName(QStringLiteral("Descrizione")).AsString();
        elenco << slot;
    }
    // Leaves the cursor on the last row whether the loop ran to the end or stopped at the fifth
    // slot.
    riepilogo.Last();
    return elenco;
}

QVector<SlotScadenza> SlotsScadenze(db::Dataset &scadenze)
{
    QVector<SlotScadenza> elenco;
    // Due dates print in the dataset's order. A row without a date is skipped together with its
    // amount, so each amount stays beside its own date and the next row takes the free slot.
    for (scadenze.First(); !scadenze.Eof() && elenco.size() < 4; scadenze.Next()) {
        const db::Field &data = scadenze.FieldByName(QStringLiteral("Scadenza"));
        if (data.IsNull()) continue;
        elenco << SlotScadenza{FormatDate(data.AsDate()),
                               Importo(scadenze.FieldByName(QStringLiteral("Importo")).AsFloat())};
    }
    scadenze.Last();
    return elenco;
}

// --- Balance and exemption ----------------------------------------------------------------------

QString RigaSaldo(const TQRDialog &dialogo, db::Dataset &testata, const QString &formato)
{
    // Only a customer has this line; returning here also saves both queries for other documents.
    if (dialogo.SoggettoDocumento != QLatin1String("Clienti")) return QString();
    const int mastro = Principale()
                           .SelectValue(QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = ?"),
                                        {QStringLiteral("Clienti")})
                           .toInt();
    const QDate data = testata.FieldByName(QStringLiteral("Data")).AsDate();
    // The limit is midnight at the start of the next day: for a document of the 15th it is the
    // 16th at 00:00, so that entries made at any hour of the 15th come before it.
    const double saldo = Principale()
                             .SelectValue(QStringLiteral("SELECT SALDO FROM SALDOCONTO(?, ?, ?)"),
                                          {mastro, testata.FieldByName(QStringLiteral("Codice")).AsInteger(),
                                           QDateTime(data.addDays(1), QTime(0, 0))})
                             .toDouble();
    const QString divisa = testata.FieldByName(QStringLiteral("Divisa")).AsString();
    // A negative balance is the customer's credit, so the sign is turned: with a single currency,
    // -120 prints as 120, while 80 becomes -80 and prints nothing. Rounding to 4 decimals before
    // the test keeps a residue such as -0.00001 from printing as a credit.
    const double avere =
        -RoundHalfEven(Dati->Cambia(app::Setting(QStringLiteral("Divisa")), divisa, saldo), 4);
    if (avere <= 0) return QString();
    QString riga = QStringLiteral("Il saldo ns. avere alla data del ") + FormatDate(data) +
                   QStringLiteral(" è di ") + divisa + QLatin1Char(' ') + FormatFloat(formato, avere);
    // For a pro forma the sentence does not claim that the balance includes the document.
    if (!dialogo.ProForma) riga += QStringLiteral(" compreso il presente documento.");
    return riga;
}

QString TestoEsenzione(const TQRDialog &dialogo, db::Dataset &testata, db::Dataset &riepilogo, bool verticale,
                       const QDate &oggi)
{
    QString testo;
    // The company's code is tried first, but the declaration of intent further down replaces its
    // text: when both apply, only the declaration prints. When neither does, the result is empty.
    const int esente = app::SettingInteger(QStringLiteral("Cod_Age"));
    if (HaImponibile(riepilogo, esente)) testo = Commento(esente);
    if (dialogo.SoggettoDocumento == QLatin1String("Clienti")) {
        QSqlQuery query = Principale().Run(
            QStringLiteral(
                "SELECT COD_IVA, INTENTO, VALIDITA, DATAREGESE, NUMREGESE FROM CLIENTI WHERE COD_CLI = ?"),
            {testata.FieldByName(QStringLiteral("Codice")).AsInteger()});
        const QVariantMap cliente = RigaDi(query);
        // A null date converts to an invalid one, so a declaration without an expiry does not
        // count. The last day of validity is still included.
        const QDate validita = cliente.value(QStringLiteral("VALIDITA")).toDate();
        // A declaration of intent counts only while it is valid, also in landscape.
        if (!cliente.isEmpty() && validita.isValid() && oggi <= validita) {
            const int codice = cliente.value(QStringLiteral("COD_IVA")).toInt();
            if (HaImponibile(riepilogo, codice)) {
                const QString intento = cliente.value(QStringLiteral("INTENTO")).toString();
                if (verticale) {
                    testo = Commento(codice) + QStringLiteral(" come da vostra dichiarazione numero ") +
                            intento + QStringLiteral(" valida fino al ") + FormatDate(validita);
                    // The registration is quoted only when it has a date; a registration number
                    // alone does not print.
                    const QString registrata = DayText(cliente.value(QStringLiteral("DATAREGESE")));
                    if (!registrata.isEmpty())
                        testo += QStringLiteral(" da noi registrata in data ") + registrata +
                                 QStringLiteral(" al numero ") +
                                 cliente.value(QStringLiteral("NUMREGESE")).toString();
                } else {
                    testo = Commento(codice) + QStringLiteral("  Lettera d'intento ") + intento;
                }
            }
        }
    }
    // HaImponibile may have stopped halfway through the summary; this leaves the cursor on the
    // last row, as SlotsIva does.
    riepilogo.Last();
    return testo;
}

QStringList FinestraRiferimenti(const QStringList &righe, int pagina)
{
    if (righe.size() <= 16) return righe;
    const int primo = 15 * std::max(pagina - 1, 0);
    QStringList finestra = righe.mid(primo, 15);
    if (primo + 15 < righe.size()) finestra << QStringLiteral("(segue)");
    return finestra;
}

void Mostra(rep::Report &report, const QString &nome, bool visibile)
{
    report.Get(nome).SetVisible(visibile);
}

void MarginiModello(rep::Report &report, const ModelloDocumento &modello)
{
    // The default of 0 doubles as "not set": a missing, unreadable, zero or negative margin keeps
    // the one the report was designed with.
    const int alto = modello.Intero(QStringLiteral("MargineAlto"), 0);
    const int basso = modello.Intero(QStringLiteral("MargineBasso"), 0);
    if (alto > 0) report.Page().marginTop = alto;
    if (basso > 0) report.Page().marginBottom = basso;
}

// Has to run before PrezzoNetto, which copies the format UnitarioIE has at that moment. Both price
// fields get the same decimals, so that copy fits either suffix.
void DecimaliPrezzi(db::Dataset &righe, const ModelloDocumento &modello)
{
    const int cifre = modello.CifreDecimali();
    TDati::Display3(righe.FieldByName(QStringLiteral("UnitarioIE")), cifre);
    TDati::Display3(righe.FieldByName(QStringLiteral("UnitarioIC")), cifre);
}

// The list has four entries whatever is empty, so each line keeps its index. The last one holds at
// least its two blanks, so a test for an empty string does not tell that the address is missing.
QStringList RigheIntestatario(const TQRDialog &dialogo, db::Dataset &testata)
{
    auto f = [&testata](const char *name) { return testata.FieldByName(QLatin1String(name)).AsString(); };
    return {dialogo.IntestatarioDocumento, f("Aggiuntiva"), f("Indirizzo"),
            f("Cap") + QLatin1Char(' ') + f("Citta") + QLatin1Char(' ') + f("Prov")};
}

// StampaCodice is compared as whole text, case included, so an unknown value or a missing model
// ends at Interno.
QString CampoCodice(const ModelloDocumento &modello, const TQRDialog &dialogo)
{
    const QString stampaCodice = modello.Testo(QStringLiteral("StampaCodice"));
    if (stampaCodice == QLatin1String("Codice Prodotto"))
        return dialogo.SoggettoDocumento == QLatin1String("Fornitori") ? QStringLiteral("CodForn")
                                                                       : QStringLiteral("Prodotto");
    if (stampaCodice == QLatin1String("Codice Gruppo")) return QStringLiteral("Gruppo");
    if (stampaCodice == QLatin1String("Codice EAN")) return QStringLiteral("Ean");
    return QStringLiteral("Interno");
}

QString SuffissoPrezzi(const TQRDialog &dialogo)
{
    return dialogo.PrezziIvaCompresa ? QStringLiteral("IC") : QStringLiteral("IE");
}

void PrezzoNetto(rep::Expression &netto, const QString &suffisso, db::Dataset &righe)
{
    // The discounts apply one after the other, not as a sum: 100 with discounts of 10 and 5 gives
    // 90, then 85.5, not 85. A discount of 0 multiplies by 1 and changes nothing.
    netto.SetExpression(
        QStringLiteral("((((unitario") + suffisso +
        QStringLiteral("*((100-sc1)/100))*((100-sc2)/100))*((100-sc3)/100))*((100-sc4)/100))"));
    netto.SetMask(righe.FieldByName(QStringLiteral("UnitarioIE")).DisplayFormat());
}

QString NotaPrezzi(const TQRDialog &dialogo)
{
    return dialogo.PrezziIvaCompresa ? QStringLiteral("I prezzi unitari sono indicati iva compresa.")
                                     : QStringLiteral("I prezzi unitari sono indicati iva esclusa.");
}

bool SpesaStampata(const TQRDialog &dialogo, int i)
{
    const QString spese[3] = {dialogo.DescrizioneSpesa1, dialogo.DescrizioneSpesa2,
                              dialogo.DescrizioneSpesa3};
    const bool visibili[3] = {dialogo.Spesa1Visibile, dialogo.Spesa2Visibile, dialogo.Spesa3Visibile};
    // The range is tested first, so an index outside 0 to 2 returns false before either array is
    // read. A description made only of blanks counts as none.
    return i >= 0 && i < 3 && visibili[i] && !spese[i].trimmed().isEmpty();
}

void DidascalieSpese(rep::Report &report, const TQRDialog &dialogo, const QString &prefisso)
{
    const QString spese[3] = {dialogo.DescrizioneSpesa1, dialogo.DescrizioneSpesa2,
                              dialogo.DescrizioneSpesa3};
    constexpr double kMinimo = 5; // points: the smallest type a caption takes to print whole
    rep::TextMeasure misura;
    for (int i = 0; i < 3; ++i) {
        auto &caption = report.Get<rep::Label>(prefisso + QString::number(i + 1));
        // The text is set even for an expense that stays hidden; visibility is decided separately
        // at the end of the loop.
        caption.SetText(spese[i]);
        // The user's description: in a smaller type where its cell is narrow ("Spese trasporto"),
        // cut to its cell only below that rather than run into the next caption.
        caption.SetAutoSize(false);
        // Steps down by half a point until the text fits: a caption of 6 points tries 5.5 and then
        // 5, where it stops. The max keeps a size such as 5.3 from going below the minimum.
        while (caption.GetFont().size > kMinimo &&
               misura.Width(caption.GetFont(), spese[i]) > caption.Width())
            caption.GetFont().size = std::max(kMinimo, caption.GetFont().size - 0.5);
        // Caption and value go through the same test, so neither prints without the other.
        caption.SetVisible(SpesaStampata(dialogo, i));
        report.Get(QStringLiteral("Spesa%1").arg(i + 1)).SetVisible(SpesaStampata(dialogo, i));
    }
}

bool DidascaliaControvalore(rep::Report &report, db::Dataset &testata)
{
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    const bool divisa2 = Dati->Preferiti->FieldByName(QStringLiteral("PrezzoDivisa2")).AsBoolean();
    auto &controvalore = report.Get<rep::Label>(QStringLiteral("CaptionControvalore"));
    // With EUR as Divisa and USD as Divisa2, a document in EUR reads "Controvalore in USD" and one
    // in any other currency "Controvalore in EUR".
    controvalore.SetText(QStringLiteral("Controvalore in ") +
                         (testata.FieldByName(QStringLiteral("Divisa")).AsString() == divisa
                              ? app::Setting(QStringLiteral("Divisa2"))
                              : divisa));
    controvalore.SetVisible(divisa2);
    return divisa2;
}

// The change goes one way: with a VAT number the function returns without restoring anything, so
// it expects a layout still as designed. The element goes on being called PartitaIva even when it
// prints CodiceFiscale.
void PartitaIvaOCodiceFiscale(rep::Report &report, db::Dataset &testata)
{
    if (!testata.FieldByName(QStringLiteral("PartitaIva")).AsString().isEmpty()) return;
    report.Get<rep::Label>(QStringLiteral("CaptionPartitaIva")).SetText(QStringLiteral("Codice Fiscale"));
    report.Get<rep::DataField>(QStringLiteral("PartitaIva")).SetField(QStringLiteral("CodiceFiscale"));
}

// The layout needs four labels for each entry, numbered from 1; SlotsIva gives at most five
// entries. Labels beyond the last entry are not cleared and keep the text they had. Has to run
// before MostraSlotsPiede, which decides from these texts.
void ScriviSlotsIva(rep::Report &report, const QVector<SlotIva> &voci)
{
    for (int k = 0; k < voci.size(); ++k) {
        const QString n = QString::number(k + 1);
        report.Get<rep::Label>(QStringLiteral("Ci") + n).SetText(voci[k].codice);
        report.Get<rep::Label>(QStringLiteral("Im") + n).SetText(voci[k].imponibile);
        report.Get<rep::Label>(QStringLiteral("Al") + n).SetText(voci[k].descrizione);
        report.Get<rep::Label>(QStringLiteral("Iv") + n).SetText(voci[k].imposta);
    }
}

// Same rules as the VAT slots, with two labels for each entry and at most four entries from
// SlotsScadenze.
void ScriviSlotsScadenze(rep::Report &report, const QVector<SlotScadenza> &voci)
{
    for (int k = 0; k < voci.size(); ++k) {
        const QString n = QString::number(k + 1);
        report.Get<rep::Label>(QStringLiteral("Scad") + n).SetText(voci[k].data);
        report.Get<rep::Label>(QStringLiteral("R") + n).SetText(voci[k].importo);
    }
}

void MostraSlotsPiede(rep::Report &report, bool conteggi, bool scadenze)
{
    // A slot at zero is skipped, not hidden: it keeps the visibility it had before. For the others
    // the four labels switch together, so a code never shows without its amounts.
    for (int k = 1; k <= 5; ++k) {
        const QString n = QString::number(k);
        // A free-goods code has no taxable amount but its tax counts in the total: it prints.
        if (report.Get<rep::Label>(QStringLiteral("Im") + n).Text() == QLatin1String("0,00") &&
            report.Get<rep::Label>(QStringLiteral("Iv") + n).Text() == QLatin1String("0,00"))
            continue;
        for (const QString &slot :
             {QStringLiteral("Ci"), QStringLiteral("Im"), QStringLiteral("Al"), QStringLiteral("Iv")})
            Mostra(report, slot + n, conteggi);
    }
    for (int k = 1; k <= 4; ++k) {
        const QString n = QString::number(k);
        // Here the amount alone decides; a due date whose amount is "0,00" keeps the visibility it
        // had.
        if (report.Get<rep::Label>(QStringLiteral("R") + n).Text() == QLatin1String("0,00")) continue;
        Mostra(report, QStringLiteral("Scad") + n, conteggi && scadenze);
        Mostra(report, QStringLiteral("R") + n, conteggi && scadenze);
    }
}

} // namespace printing
