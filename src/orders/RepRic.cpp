/*
 * Builds a one-page receipt that carries the same text twice around a dotted cut line. The
 * constructor draws both halves through one routine and keeps pointers to the elements that
 * change; Compila then fills the upper half and CopiaSeconda carries its texts to the lower one.
 * The layout must exist before the filling, which writes through those pointers.
 */
#include "orders/RepRic.h"

#include "app/Appearance.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "printing/Intestazione.h"
#include "printing/Openers.h"

namespace {

// Two copies and the strip of 14 between them take 120 + 14 + 120 = 254, within the 277 left of an
// A4 height of 297 after margins of 10 above and below.
constexpr double kCopia = 120; // height of one copy, so that two and the cut line fit an A4 page
constexpr double kRiga = 5;

// Black unless the setting is a plain decimal number: an empty or worded setting fails toLongLong
// and does not reach ColourFromSetting.
QColor ColoreLogo()
{
    const QString colore = app::Setting(QStringLiteral("ColoreLogo")).trimmed();
    bool numero = false;
    colore.toLongLong(&numero);
    return numero ? app::ColourFromSetting(colore) : QColor(Qt::black);
}

struct Copia {
    rep::Image *logo;
    rep::Label *nome;
    rep::Memo *memo;
    rep::Label *annotazioni, *data;
};

// The lower offsets hang on sotto, the height of the rule. Without a picture the title ends at 11
// + 7 = 18, so the rule falls at 19, the memo at 25 and the date at 75; a picture 30 high moves
// the rule to 31 and the rest down by 12. The suffix n keeps the element names of the two copies
// apart.
Copia Disegna(rep::Band &band, double larghezza, int n)
{
    const printing::LogoCarta logo = printing::LogoStampato();
    const QString suffisso = QString::number(n);
    Copia c;
    c.logo = &band.Add<rep::Image>(QStringLiteral("QRImage") + suffisso, 0, 0, logo.larghezza, logo.altezza,
                                   logo.file);
    c.logo->SetVisible(logo.visibile);
    const double sinistra = logo.visibile ? logo.larghezza + 2 : 0;
    c.nome = &band.Add<rep::Label>(QStringLiteral("User_Logo") + suffisso, sinistra, 0, larghezza - sinistra,
                                   9, app::Setting(QStringLiteral("User_Logo")));
    c.nome->GetFont().size = 18;
    c.nome->GetFont().bold = true;
    c.nome->GetFont().color = ColoreLogo();
    auto &titolo = band.Add<rep::Label>(QStringLiteral("Titolo") + suffisso, sinistra, 11,
                                        larghezza - sinistra, 7, QStringLiteral("Ricevuta di Pagamento"));
    titolo.GetFont().size = 13;
    titolo.GetFont().bold = true;
    titolo.SetAlignment(rep::Align::Center);
    // The rule under the title starts right of the picture, when there is one.
    const double sotto = std::max(19.0, logo.visibile ? logo.altezza + 1 : 0.0);
    band.Add<rep::Shape>(QStringLiteral("Regola") + suffisso, logo.inizioRegola, sotto,
                         larghezza - logo.inizioRegola, 0, rep::ShapeKind::HorizontalLine)
        .SetPen(0.4);
    c.memo = &band.Add<rep::Memo>(QStringLiteral("QRMemo") + suffisso, 0, sotto + 6, larghezza, 30);
    c.memo->SetWordWrap(true);
    c.memo->GetFont().size = 11;
    c.annotazioni = &band.Add<rep::Label>(QStringLiteral("QRLabelAnnotazioni") + suffisso, 0, sotto + 42,
                                          larghezza, kRiga, QStringLiteral("Annotazioni: "));
    c.data = &band.Add<rep::Label>(QStringLiteral("QRLabelData") + suffisso, 0, sotto + 56, 60, kRiga);
    band.Add<rep::Label>(QStringLiteral("Timbro") + suffisso, larghezza - 70, sotto + 56, 70, kRiga,
                         QStringLiteral("Timbro e firma azienda"))
        .SetAlignment(rep::Align::Center);
    return c;
}

} // namespace

TRepRic::TRepRic(QObject *owner) : printing::ReportForm(owner)
{
    QuickRep1.SetTitle(QStringLiteral("Ricevuta acconti versati"));
    QuickRep1.Description() = QStringList{QStringLiteral("Ricevuta acconti versati"), QString()};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 10, 10, 10);
    QuickRep1.SetPrintIfEmpty(true);
    const double larghezza = QuickRep1.Page().BodyWidth();

    rep::Band &prima = QuickRep1.AddBand(rep::BandKind::Title, kCopia);
    const Copia uno = Disegna(prima, larghezza, 1);
    // Strip and second copy hang as children one under the other, which fixes the order copy, cut
    // line, copy.
    rep::Band &taglio = prima.AddChild(14);
    taglio.Add<rep::Shape>(QStringLiteral("Tratteggio"), 0, 4, larghezza, 0, rep::ShapeKind::HorizontalLine)
        .SetPen(0.3, Qt::black, Qt::DotLine);
    auto &avviso = taglio.Add<rep::Label>(QStringLiteral("QRLabel7"), 0, 6, larghezza, 4,
                                          QStringLiteral("Tagliare lungo la linea tratteggiata"));
    avviso.GetFont().size = 7;
    avviso.SetAlignment(rep::Align::Center);
    rep::Band &seconda = taglio.AddChild(kCopia);
    const Copia due = Disegna(seconda, larghezza, 2);

    QRImage1 = uno.logo, QRImage2 = due.logo;
    NomeAzienda1 = uno.nome, NomeAzienda2 = due.nome;
    QRMemo1 = uno.memo, QRMemo2 = due.memo;
    QRLabel5 = uno.annotazioni, QRLabel6 = due.annotazioni;
    QRLabel8 = uno.data, QRLabel9 = due.data;
}

void TRepRic::Compila(const QStringList &righe, const QString &annotazioni, const QDate &data)
{
    QRMemo1->SetLines(righe);
    // SetText replaces the whole label, so the caption drawn by Disegna is written again before
    // the note.
    QRLabel5->SetText(QStringLiteral("Annotazioni: ") + annotazioni);
    QRLabel8->SetText(FormatDate(data));
    CopiaSeconda();
}

// Reads back what the first copy shows, so a caller that fills QRMemo1, QRLabel5 and QRLabel8
// directly must call this afterwards, or the lower half keeps its old text.
void TRepRic::CopiaSeconda()
{
    QRMemo2->SetText(QRMemo1->Text());
    QRLabel6->SetText(QRLabel5->Text());
    QRLabel9->SetText(QRLabel8->Text());
}

namespace orders {

void RegisterRicevutaReports()
{
    if (app::IsRegistered(89)) return;
    printing::RegisterForm<TRepRic>(89);
}

} // namespace orders
