/*
 * Lays out company headings and footers for printed reports from the settings and the parameter
 * dialog. DaImpostazioni copies the dialog's choices and the partner's row into plain values,
 * while LogoStampato works out the logo box around which TestataCarta places the name, the header
 * line and the rule. Positions and sizes on the band are in millimetres. TestataCarta and
 * PiedeCarta enlarge a band that is too low and never shrink one. The labels TestaPagina and
 * PiediPagina must keep these names, because CopiaTestiPagina finds them by name to set their
 * text.
 */
#include "printing/Intestazione.h"

#include "app/Appearance.h"
#include "app/Settings.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "platform/ui/DBCodeField.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"
#include "printing/RepVertDati.h"

#include <QCheckBox>
#include <QRadioButton>

#include <QImageReader>

#include <cmath>

namespace printing {

namespace {

// Report pixels, as the document layouts size their logo.
constexpr double kMmPerPixel = 25.4 / 96;
constexpr double kNome = 9;      // height of the company name
constexpr double kRigaTesta = 4; // height of the header line
constexpr double kRigo = 3.6;    // one company line

QColor ColoreLogo()
{
    // The conversion only tests whether the setting is a whole number; its result is dropped. An
    // empty or textual setting gives black.
    const QString colore = app::Setting(QStringLiteral("ColoreLogo")).trimmed();
    bool numero = false;
    colore.toLongLong(&numero);
    return numero ? app::ColourFromSetting(colore) : QColor(Qt::black);
}

} // namespace

OpzioniModulo OpzioniModulo::DaImpostazioni()
{
    OpzioniModulo opzioni;
    if (FImposta == nullptr) return opzioni;
    opzioni.stampaIndirizzo = FImposta->RadioButton4->isChecked();
    opzioni.intestazione = FImposta->CheckBox2->isChecked();
    // The partner is the row on which the lookup's list dataset stands. Its columns are copied as
    // text, so the map does not change when the dataset moves later. A column the list lacks gets
    // no entry at all, so readers must expect missing keys.
    db::Dataset *partner = FImposta->DBLookupComboBox2->ListSource();
    if (opzioni.stampaIndirizzo && partner != nullptr && partner->Active() && !partner->IsEmpty())
        for (const char *colonna : {"Nominativo", "Aggiuntiva", "Indirizzo", "Cap", "Citta", "Prov", "Fax"})
            if (db::Field *campo = partner->FindField(QLatin1String(colonna)))
                opzioni.destinatario.insert(QLatin1String(colonna), campo->AsString());
    return opzioni;
}

LogoCarta LogoStampato(bool meta)
{
    LogoCarta logo;
    // Held as doubles so that halving keeps the fraction until it is rounded: 101 pixels become
    // 50.5, then 51, which is about 13.5 mm.
    double larghezza = app::SettingInteger(QStringLiteral("LogoLarghezza"));
    double altezza = app::SettingInteger(QStringLiteral("LogoAltezza"));
    if (meta) {
        larghezza = std::round(larghezza / 2);
        altezza = std::round(altezza / 2);
    }
    logo.larghezza = larghezza * kMmPerPixel;
    logo.altezza = altezza * kMmPerPixel;
    if (app::Setting(QStringLiteral("StampaLogo")) == QLatin1String("S")) {
        const QString file = app::Setting(QStringLiteral("Logo")).trimmed();
        // A zero width or height turns the logo off even when the picture reads. The measures stay
        // filled in when it is off, so callers must test visibile and not the size.
        logo.visibile =
            !file.isEmpty() && QImageReader(file).canRead() && logo.larghezza > 0 && logo.altezza > 0;
        if (logo.visibile) logo.file = file;
    }
    logo.inizioRegola = logo.visibile ? logo.larghezza : 0;
    return logo;
}

void TestataCarta(rep::Band &band, double larghezza, bool mezzoLogo)
{
    const LogoCarta logo = LogoStampato(mezzoLogo);
    auto &immagine =
        band.Add<rep::Image>(QStringLiteral("Logo"), 0, 0, logo.larghezza, logo.altezza, logo.file);
    immagine.SetVisible(logo.visibile);
    // The text keeps 2 mm clear of the logo, or starts at the left edge without one.
    const double sinistra = logo.visibile ? logo.larghezza + 2 : 0;
    auto &nome = band.Add<rep::Label>(QStringLiteral("User_Logo"), sinistra, 0, larghezza - sinistra, kNome,
                                      app::Setting(QStringLiteral("User_Logo")));
    nome.GetFont().size = 20;
    nome.GetFont().bold = true;
    nome.GetFont().color = ColoreLogo();
    band.Add<rep::Label>(QStringLiteral("TestaPagina"), sinistra, kNome + 1, larghezza - sinistra, kRigaTesta)
        .GetFont()
        .size = 8;
    // The rule goes below the text or the logo, whichever reaches lower. The text block needs 9 +
    // 1 + 4 + 1 = 15 mm; a logo 20 mm high moves the rule to 20, and the band then has to be at
    // least 21 high.
    const double sotto = std::max(kNome + 1 + kRigaTesta + 1, logo.visibile ? logo.altezza : 0.0);
    auto &regola = band.Add<rep::Shape>(QStringLiteral("Regola"), logo.inizioRegola, sotto,
                                        larghezza - logo.inizioRegola, 0, rep::ShapeKind::HorizontalLine);
    regola.SetPen(0.4);
    if (band.Height() < sotto + 1) band.SetHeight(sotto + 1);
}

void PiedeCarta(rep::Band &band, double larghezza)
{
    band.Add<rep::Shape>(QStringLiteral("RegolaPiede"), 0, 0, larghezza, 0, rep::ShapeKind::HorizontalLine);
    auto &piede = band.Add<rep::Label>(QStringLiteral("PiediPagina"), 0, 1, larghezza, kRigaTesta);
    piede.GetFont().size = 8;
    piede.SetAlignment(rep::Align::Center);
    if (band.Height() < 1 + kRigaTesta) band.SetHeight(1 + kRigaTesta);
}

void PiedeDataPagina(rep::Report &report, double larghezza, double riga, const QString &testo)
{
    rep::Band &piede = report.AddBand(rep::BandKind::PageFooter, 8);
    rep::Frame bordo;
    bordo.top = true;
    piede.SetFrame(bordo);
    // Three columns share the width with 2 mm between them: at 190 mm the text takes 0 to 110, the
    // date 112 to 150 and the page number 152 to 190. A CopiaTestiPagina run after this replaces
    // testo, since the label bears the name it looks for.
    piede.Add<rep::Label>(QStringLiteral("PiediPagina"), 0, 2, larghezza - 80, riga, testo).GetFont().size =
        8;
    piede
        .Add<rep::SystemData>(QStringLiteral("Data"), larghezza - 78, 2, 38, riga, rep::SystemKind::Date,
                              QStringLiteral("Data "))
        .GetFont()
        .size = 8;
    auto &pagina = piede.Add<rep::SystemData>(QStringLiteral("Pagina"), larghezza - 38, 2, 38, riga,
                                              rep::SystemKind::PageNumber, QStringLiteral("Pagina "));
    pagina.SetAlignment(rep::Align::Right);
    pagina.GetFont().size = 8;
}

void IntestazioneDocumento(rep::Band &band, const ModelloDocumento &modello, double larghezza,
                           bool fontAzienda)
{
    // The logo box takes the band's present height, so the band must have its final height before
    // this call.
    auto &logo = band.Add<rep::Image>(QStringLiteral("Logo"), 0, 0, 50, band.Height());
    ImpostaLogo(logo, modello, band.Height());
    const QStringList righe = RigheAziendaOrizzontale(DepositoRiferimento().luogoRitiro);
    const double sinistra = 60;
    rep::Font font;
    for (int i = 0; i < righe.size(); ++i) {
        // Lines step by 3.6 * 1.2 = 4.32 mm, so the fifth starts at 17.28 mm. The band is not
        // enlarged here.
        auto &riga = band.Add<rep::Label>(QStringLiteral("Azienda%1").arg(i + 1), sinistra, kRigo * i * 1.2,
                                          larghezza - sinistra, kRigo, righe.at(i));
        riga.SetAlignment(rep::Align::Right);
        riga.GetFont().size = 8;
        // The first line takes the company font; the others copy it.
        if (fontAzienda) {
            if (i == 0) {
                FontAzienda(riga);
                font = riga.GetFont();
            } else {
                riga.GetFont() = font;
            }
        }
    }
}

} // namespace printing
