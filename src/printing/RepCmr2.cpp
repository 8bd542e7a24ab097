/*
 * Draws the CMR consignment note for a document and fills it at print time. The constructor makes
 * row sources from the dialog's two buffer tables, Table1 for the header and Table2 for the lines,
 * and BuildBands lays out the numbered boxes once, leaving some labels empty. QuickRep1BeforePrint
 * then finds those labels by name and gives them the dialog's texts, the warehouse city and the
 * heading of the current copy. The names used in both methods must therefore stay the same.
 */
#include "printing/RepCmr2.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "printing/Openers.h"
#include "printing/RDialog.h"
#include "printing/RepVert.h"

QPointer<TRepCmr2> RepCmr2;

namespace {

constexpr double kLarghezza = 190; // A4 portrait less 10 mm each side
// Each half is 95 wide. Contents stand 2 in from the frame on either side, hence the many widths
// of kMezzo - 4.
constexpr double kMezzo = kLarghezza / 2;
constexpr double kRiga = 3.8;
constexpr double kDidascalia = 2.2; // one caption line at 5 points

struct Casella {
    int numero; // 0: a box without number
    const char *italiano, *francese, *tedesco;
};

// The box's frame, its number and its caption in the three languages; returns where its
// content starts.
double Riquadro(rep::Band &band, const Casella &c, double left, double top, double width, double height)
{
    auto &bordo = band.Add<rep::Shape>(QStringLiteral("Box%1_%2").arg(c.numero).arg(int(top)), left, top,
                                       width, height, rep::ShapeKind::Rectangle);
    bordo.SetPen(0.2);
    double riga = top + 0.5;
    const QString numero = c.numero > 0 ? QString::number(c.numero) : QString();
    if (!numero.isEmpty()) {
        auto &n =
            band.Add<rep::Label>(QStringLiteral("Numero%1").arg(c.numero), left + 0.5, riga, 4, 3.5, numero);
        n.GetFont().size = 8;
        n.GetFont().bold = true;
    }
    // The captions start clear of the number: a two-digit number takes a wider place.
    const double rientro = c.numero >= 10 ? 6.5 : 5;
    // Numbers the three captions so that each has its own name, Didascalia1_0 to Didascalia1_2 for
    // box 1.
    int i = 0;
    for (const char *testo : {c.italiano, c.francese, c.tedesco}) {
        auto &label =
            band.Add<rep::Label>(QStringLiteral("Didascalia%1_%2").arg(c.numero).arg(i++), left + rientro,
                                 riga, width - rientro - 0.5, kDidascalia, QString::fromUtf8(testo));
        label.GetFont().size = 5;
        riga += kDidascalia;
    }
    // The content starts 0.5 + 3 * 2.2 + 0.5 = 7.6 below the top, so a box at 99 has its first row
    // at 106.6. A box less high than 7.6 + kRiga has no room for a row.
    return riga + 0.5;
}

// A label with fixed text, or an empty one that QuickRep1BeforePrint fills; its name is what the
// lookup there goes by.
rep::Label &Testo(rep::Band &band, const QString &name, double left, double top, double width,
                  const QString &text = {})
{
    return band.Add<rep::Label>(name, left, top, width, kRiga, text);
}

// Names its row source explicitly, because the bands outside the detail print fields of the header
// table, not of the lines. Element name and field are separate, so one field can stand in two
// places.
rep::DataField &Campo(rep::Band &band, rep::DataSource *rows, const QString &name, const QString &field,
                      double left, double top, double width)
{
    auto &campo = band.Add<rep::DataField>(name, left, top, width, kRiga, field);
    campo.SetSource(rows);
    return campo;
}

// One column of the goods table: the box above it, the field below it and its width. The flag
// numero chooses between a right-aligned number with the mask and a text that wraps.
struct Colonna {
    Casella casella;
    const char *campo; // field of the document lines
    double width;
    bool numero;
};

// The widths give each box room for its longest caption; the description takes what is left.
const Colonna kColonne[] = {
    {{6, "Contrassegni e numeri", "Marques et numéros", "Kennzeichen und Nummern"}, "Prodotto", 31, false},
    {{7, "Numero dei colli", "Nombre des colis", "Anzahl der Packstücke"}, "Colli", 27, true},
    {{8, "Imballaggio", "Mode d'emballage", "Art der Verpackung"}, "Confezione", 23, true},
    {{9, "Denominazione corrente della merce", "Nature de la marchandise", "Bezeichnung des Gutes"},
     "Descrizione",
     39,
     false},
    {{10, "N. di statistica", "No statistique", "Statistiknummer"}, "TotaleQuantita", 22, true},
    {{11, "Peso netto Kg", "Poids net kg", "Nettogewicht kg"}, "TotaleQuantita", 24, true},
    {{12, "Peso lordo Kg", "Poids brut kg", "Bruttogewicht kg"}, "PesoLordo", 24, true},
};

const QString kMaschera = QStringLiteral("######0.00");

} // namespace

TRepCmr2::TRepCmr2(QObject *owner, const app::ReportContext &context)
    : ReportForm(owner), Copie(context.copyRows), m_dialogo(printing::DialogoDocumento(context))
{
    printing::BufferDocumento &buffer = m_dialogo.Buffer();
    // The sources refer to tables of the dialog's buffer, which must stay in place while the
    // report prints.
    m_righe = static_cast<rep::DatasetSource *>(Adopt(std::make_unique<rep::DatasetSource>(*buffer.Table2)));
    m_testata =
        static_cast<rep::DatasetSource *>(Adopt(std::make_unique<rep::DatasetSource>(*buffer.Table1)));
    QuickRep1.SetTitle(QStringLiteral("Modello CMR"));
    QuickRep1.Description() =
        QStringList{QStringLiteral("Modello CMR"), QStringLiteral("(Consegne Estero)"), QStringLiteral(" ")};
    // kLarghezza is a constant and does not follow the page: it holds only while the paper is 210
    // wide and both side margins are 10.
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 6, 10, 6);
    QuickRep1.SetPrintIfEmpty(false);
    BuildBands();
    // What depends on the copy or the dialog is set here, at print time, as BuildBands runs only
    // once.
    QuickRep1.BeforePrint = [this](rep::PrintContext &) { QuickRep1BeforePrint(); };
}

void TRepCmr2::BuildBands()
{
    // The left boxes follow each other without a gap: 13 + 26 = 39, + 27 = 66, + 19 = 85, + 14 =
    // 99, + 12 = 111. The right ones meet the same edges at 66 and 85. The column captions add 11
    // and fill the band's 122, so a changed height moves everything below it.
    rep::Band &testa = QuickRep1.AddBand(rep::BandKind::PageHeader, 122);
    testa.SetName(QStringLiteral("PageHeaderBand1"));

    // The copy heading.
    auto &pagina = Testo(testa, QStringLiteral("Page"), 0, 0, 12, QString());
    pagina.SetHeight(10);
    pagina.GetFont().size = 22;
    pagina.GetFont().bold = true;
    const char *const esemplari[] = {"Esemplare per", "Exemplaire pour", "Exemplar fur"};
    // These serve as element names here and in QuickRep1BeforePrint, where they are also the
    // columns of the copy table.
    const char *const lingue[] = {"Italiano", "Francese", "Tedesco"};
    for (int i = 0; i < 3; ++i) {
        Testo(testa, QStringLiteral("Esemplare%1").arg(i + 1), 14, i * 4.0, 28,
              QString::fromUtf8(esemplari[i]))
            .GetFont()
            .size = 7;
        Testo(testa, QLatin1String(lingue[i]), 42, i * 4.0, 58).GetFont().bold = true;
    }
    // Takes the same place as the three heading rows; QuickRep1BeforePrint does not show both at
    // once.
    auto &banner =
        Testo(testa, QStringLiteral("UsoInterno"), 14, 3, 90, QStringLiteral("USO INTERNO AMMINISTRATIVO"));
    banner.GetFont().size = 12;
    banner.GetFont().bold = true;
    auto &titolo =
        Testo(testa, QStringLiteral("Titolo"), kMezzo + 10, 0, kMezzo - 10, QStringLiteral("C   M   R"));
    titolo.SetHeight(10);
    titolo.SetAlignment(rep::Align::Center);
    titolo.GetFont().size = 22;
    titolo.GetFont().bold = true;

    // Box 1: the sender, the company.
    double y = Riquadro(testa,
                        {1, "Mittente (cognome, nome, stato)", "Expéditeur (nom, adresse, pays)",
                         "Absender (Name, Anschrift, Land)"},
                        0, 13, kMezzo, 26);
    // The setting's key doubles as the element's name. The company's data are read when the form
    // is built, not at each print.
    for (const char *riga : {"User_Name", "User_Ind", "User_Citta"}) {
        Testo(testa, QLatin1String(riga), 2, y, kMezzo - 4, app::Setting(QLatin1String(riga)));
        y += kRiga;
    }
    Testo(testa, QStringLiteral("User_Iva"), 2, y, kMezzo - 4,
          QStringLiteral("Partita Iva ") + app::Setting(QStringLiteral("User_Iva")));

    // Box 2: the consignee, the document's holder.
    y = Riquadro(testa,
                 {2, "Destinatario (cognome, nome, stato)", "Destinataire (nom, adresse, pays)",
                  "Empfänger (Name, Anschrift, Land)"},
                 0, 39, kMezzo, 27);
    // Left empty for the name that the dialog holds. Four more rows come below it: from 46.6, five
    // rows of 3.8 end at 65.6, just inside the box's edge at 66.
    Testo(testa, QStringLiteral("Intestatario"), 2, y, kMezzo - 4);
    Campo(testa, m_testata, QStringLiteral("Aggiuntiva"), QStringLiteral("Aggiuntiva"), 2, y + kRiga,
          kMezzo - 4);
    Campo(testa, m_testata, QStringLiteral("Indirizzo"), QStringLiteral("Indirizzo"), 2, y + 2 * kRiga,
          kMezzo - 4);
    Campo(testa, m_testata, QStringLiteral("Cap"), QStringLiteral("Cap"), 2, y + 3 * kRiga, 12);
    Campo(testa, m_testata, QStringLiteral("Citta"), QStringLiteral("Citta"), 15, y + 3 * kRiga, 60);
    Campo(testa, m_testata, QStringLiteral("Prov"), QStringLiteral("Prov"), 76, y + 3 * kRiga, 10);
    Testo(testa, QStringLiteral("CaptionPartitaIva"), 2, y + 4 * kRiga, 20, QStringLiteral("Partita Iva"));
    Campo(testa, m_testata, QStringLiteral("PartitaIva"), QStringLiteral("PartitaIva"), 22, y + 4 * kRiga,
          40);

    // Box 3: where the goods are delivered.
    y = Riquadro(testa,
                 {3, "Luogo previsto per la consegna della merce (località, stato)",
                  "Lieu prévu pour la livraison de la marchandise (lieu, pays)",
                  "Auslieferungsort des Gutes (Ort, Land)"},
                 0, 66, kMezzo, 19);
    // Three rows from 73.6 end at 85, exactly on the lower frame: a higher kRiga would run into
    // box 4.
    Campo(testa, m_testata, QStringLiteral("DestinazioneMerce"), QStringLiteral("DestinazioneMerce"), 2, y,
          kMezzo - 4);
    Campo(testa, m_testata, QStringLiteral("DestinazioneIndirizzo"), QStringLiteral("DestinazioneIndirizzo"),
          2, y + kRiga, kMezzo - 4);
    Campo(testa, m_testata, QStringLiteral("DestinazioneCap"), QStringLiteral("DestinazioneCap"), 2,
          y + 2 * kRiga, 12);
    Campo(testa, m_testata, QStringLiteral("DestinazioneCitta"), QStringLiteral("DestinazioneCitta"), 15,
          y + 2 * kRiga, 60);
    Campo(testa, m_testata, QStringLiteral("DestinazioneProv"), QStringLiteral("DestinazioneProv"), 76,
          y + 2 * kRiga, 10);

    // Box 4: where and when the carrier takes the goods.
    y = Riquadro(testa,
                 {4, "Luogo e data della presa in carico della merce",
                  "Lieu et date de la prise en charge de la marchandise",
                  "Ort und Tag der Übernahme des Gutes"},
                 0, 85, kMezzo, 14);
    Testo(testa, QStringLiteral("Deposito"), 2, y, 55);
    Campo(testa, m_testata, QStringLiteral("InizioTrasporto"), QStringLiteral("InizioTrasporto"), 58, y, 30);

    // Box 5: the document.
    y = Riquadro(testa, {5, "Documenti allegati", "Documents annexés", "Beigefügte Dokumente"}, 0, 99, kMezzo,
                 12);
    Campo(testa, m_testata, QStringLiteral("Tipo"), QStringLiteral("Tipo"), 2, y, 40);
    Campo(testa, m_testata, QStringLiteral("Data"), QStringLiteral("Data"), 43, y, 20);
    Campo(testa, m_testata, QStringLiteral("Numero"), QStringLiteral("Numero"), 64, y, 16);
    Campo(testa, m_testata, QStringLiteral("Serie"), QStringLiteral("Serie"), 81, y, 8);

    // Right column: the carriers and their remarks.
    y = Riquadro(testa,
                 {16, "Trasportatore (cognome, nome, indirizzo, stato)", "Transporteur (nom, adresse, pays)",
                  "Frachtführer (Name, Anschrift, Land)"},
                 kMezzo, 39, kMezzo, 27);
    // The carrier's name comes from the dialog, the rest of its data from the header table.
    Testo(testa, QStringLiteral("NomeVettore"), kMezzo + 2, y, kMezzo - 4);
    Campo(testa, m_testata, QStringLiteral("IndirizzoVettore"), QStringLiteral("IndirizzoVettore"),
          kMezzo + 2, y + kRiga, kMezzo - 4);
    Campo(testa, m_testata, QStringLiteral("CittaVettore"), QStringLiteral("CittaVettore"), kMezzo + 2,
          y + 2 * kRiga, kMezzo - 4);
    Testo(testa, QStringLiteral("CaptionPartitaIvaVettore"), kMezzo + 2, y + 3 * kRiga, 20,
          QStringLiteral("Partita Iva"));
    Campo(testa, m_testata, QStringLiteral("PartitaIvaVettore"), QStringLiteral("PartitaIvaVettore"),
          kMezzo + 22, y + 3 * kRiga, 40);
    // Frame and captions only: the returned content position is not needed. The same holds for
    // boxes 15, 18, 19, 20 and 22 to 24.
    Riquadro(testa, {17, "Trasportatori successivi", "Transporteurs successifs", "Nachfolgende Frachtführer"},
             kMezzo, 66, kMezzo, 19);
    Riquadro(testa,
             {18, "Riserve e osservazioni del trasportatore", "Réserves et observations du transporteur",
              "Vorbehalte und Bemerkungen der Frachtführer"},
             kMezzo, 85, kMezzo, 26);

    // Boxes 6 to 12: the column captions of the lines.
    double left = 0;
    // The widths in kColonne add up to 190, so the last box ends at the right edge. The detail and
    // the totals step through the same array in the same way, which keeps fields and sums under
    // their captions.
    for (const Colonna &c : kColonne) {
        Riquadro(testa, c.casella, left, 111, c.width, 11);
        left += c.width;
    }

    rep::Band &riga = QuickRep1.SetDetail(m_righe, 4.5);
    riga.SetName(QStringLiteral("DetailBand1"));
    left = 0;
    for (const Colonna &c : kColonne) {
        // Named after the box, not the field, since boxes 10 and 11 print the same field. The
        // field keeps 1 clear of the column's edge on both sides.
        auto &campo = riga.Add<rep::DataField>(QStringLiteral("Riga%1").arg(c.casella.numero), left + 1, 0.5,
                                               c.width - 2, kRiga, QLatin1String(c.campo));
        if (c.numero) {
            campo.SetAlignment(rep::Align::Right);
            campo.SetMask(kMaschera);
        } else {
            // A description or code wider than its box goes on in the lines below, whole.
            campo.SetWordWrap(true);
            campo.SetAutoStretch(true);
        }
        left += c.width;
    }

    // The boxes run from 6 to 96 and the small line at 98 ends at 101.8. On A4 with margins of 6
    // the body is 285 high; header and summary take 122 + 104 = 226 and leave 59, room for 13
    // lines of 4.5.
    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::Summary, 104);
    piede.SetName(QStringLiteral("SummaryBand1"));
    rep::Frame sopra;
    sopra.top = true;
    piede.SetFrame(sopra);
    Testo(piede, QStringLiteral("Totali"), 1, 1, 25, QStringLiteral("Totali")).GetFont().bold = true;
    left = 0;
    for (const Colonna &c : kColonne) {
        const QString campo = QString::fromLatin1(c.campo);
        // Only parcels and the two weights have a sum. The others are skipped, but left still
        // moves on past them. For box 7 the expression is SUM(colli).
        if (c.casella.numero == 7 || c.casella.numero == 11 || c.casella.numero == 12) {
            auto &somma = piede.Add<rep::Expression>(QStringLiteral("Somma%1").arg(c.casella.numero),
                                                     left + 1, 1, c.width - 2, kRiga,
                                                     QStringLiteral("SUM(%1)").arg(campo.toLower()));
            somma.SetMask(kMaschera);
            somma.SetAlignment(rep::Align::Right);
            somma.GetFont().bold = true;
        }
        left += c.width;
    }

    y = Riquadro(piede,
                 {13, "Istruzioni del mittente", "Instructions de l'expéditeur", "Anweisungen des Absenders"},
                 0, 6, kMezzo, 22);
    auto &istruzioni = piede.Add<rep::Memo>(QStringLiteral("MessaggioModello"), 2, y, kMezzo - 4, kRiga);
    istruzioni.SetWordWrap(true);
    Riquadro(piede, {19, "Convenzioni particolari", "Conventions particulières", "Besondere Vereinbarungen"},
             kMezzo, 6, kMezzo, 22);
    y = Riquadro(piede,
                 {14, "Istruzioni per il pagamento del nolo", "Prescriptions d'affranchissement",
                  "Frachtzahlungsanweisungen"},
                 0, 28, kMezzo, 14);
    Testo(piede, QStringLiteral("Porto"), 2, y, kMezzo - 4).GetFont().bold = true;
    // As high as boxes 14 and 15 together, 14 + 12 = 26, so both halves end at 54.
    Riquadro(piede, {20, "Da pagare da", "À payer par", "Zu zahlen vom"}, kMezzo, 28, kMezzo, 26);
    Riquadro(piede, {15, "Rimborso", "Remboursement", "Rückerstattung"}, 0, 42, kMezzo, 12);
    y = Riquadro(piede, {21, "Compilato a", "Établie à", "Ausgefertigt in"}, 0, 54, kLarghezza, 12);
    Testo(piede, QStringLiteral("CompilatoA"), 2, y, 80);
    Testo(piede, QStringLiteral("CaptionIl"), 85, y, 8, QStringLiteral("il"));
    // The field is already shown in box 4 under its own name; another element name keeps the two
    // apart for lookups by name.
    Campo(piede, m_testata, QStringLiteral("Compilato"), QStringLiteral("InizioTrasporto"), 94, y, 30);
    const double terzo = kLarghezza / 3;
    Riquadro(piede,
             {22, "Firma e timbro del mittente", "Signature et timbre de l'expéditeur",
              "Unterschrift und Stempel des Absenders"},
             0, 66, terzo, 30);
    Riquadro(piede,
             {23, "Firma e timbro del trasportatore", "Signature et timbre du transporteur",
              "Unterschrift und Stempel des Frachtführers"},
             terzo, 66, terzo, 30);
    Riquadro(piede, {24, "Merce ricevuta", "Marchandises reçues", "Gut empfangen"}, 2 * terzo, 66, terzo, 30);
    auto &iru =
        Testo(piede, QStringLiteral("ModelIru"), 0, 98, kLarghezza, QStringLiteral("Model IRU Genève"));
    iru.GetFont().size = 6;
}

void TRepCmr2::QuickRep1BeforePrint()
{
    // The copy printing: the current row of the copy table, none when the note prints by itself.
    const bool copia = Copie != nullptr && Copie->Active() && !Copie->IsEmpty();
    // Without a copy row n is 0 and valore gives empty texts: the note then shows the heading
    // captions with nothing beside them.
    const int n = copia ? Copie->RecNo() : 0;
    auto valore = [&](const char *colonna) {
        return copia ? Copie->FieldByName(QLatin1String(colonna)).AsString() : QString();
    };
    QuickRep1.Get<rep::Label>(QStringLiteral("Page")).SetText(valore("Page"));
    // Records up to the fourth, and a print without copies, show the language heading; the fifth
    // shows the internal banner instead, and a later one would show neither.
    const bool esemplare = n < 5;
    const char *const lingue[] = {"Italiano", "Francese", "Tedesco"};
    for (int i = 0; i < 3; ++i) {
        QuickRep1.Get(QStringLiteral("Esemplare%1").arg(i + 1)).SetVisible(esemplare);
        auto &lingua = QuickRep1.Get<rep::Label>(QLatin1String(lingue[i]));
        lingua.SetText(valore(lingue[i]));
        lingua.SetVisible(esemplare);
    }
    QuickRep1.Get(QStringLiteral("UsoInterno")).SetVisible(n == 5);

    // Read from m_dialogo at print time, not when the form is built, so a print takes what it
    // holds at that moment.
    QuickRep1.Get<rep::Label>(QStringLiteral("Intestatario")).SetText(m_dialogo.IntestatarioDocumento);
    QuickRep1.Get<rep::Label>(QStringLiteral("NomeVettore")).SetText(m_dialogo.NomeVettore);
    QuickRep1.Get<rep::Memo>(QStringLiteral("MessaggioModello")).SetText(m_dialogo.MessaggioModello);
    // The city of the warehouse whose number the setting MagRif holds; it fills both the place of
    // taking over in box 4 and the place of issue in box 21.
    const QString deposito = Dati->Database2
                                 ->SelectValue(QStringLiteral("SELECT CITTA FROM DEPOSITI WHERE NUM_MAG = ?"),
                                               {app::SettingInteger(QStringLiteral("MagRif"))})
                                 .toString();
    QuickRep1.Get<rep::Label>(QStringLiteral("Deposito")).SetText(deposito);
    QuickRep1.Get<rep::Label>(QStringLiteral("CompilatoA")).SetText(deposito);
    const bool franco = m_dialogo.Buffer().Table1->FieldByName(QStringLiteral("PortoFranco")).AsBoolean();
    QuickRep1.Get<rep::Label>(QStringLiteral("Porto"))
        .SetText(franco ? QStringLiteral("Porto Franco") : QStringLiteral("Porto Assegnato"));
}

namespace printing {

app::ReportJob ReportCmr(const app::ReportContext &context)
{
    TRepCmr2 *form = CreaReport<TRepCmr2>(context, &RepCmr2);
    app::ReportJob job = form->Job();
    // The job gets the same copy table that the form keeps as Copie, which is where
    // QuickRep1BeforePrint reads the copy being printed.
    job.copies = context.copyRows;
    return job;
}

} // namespace printing
