/*
 * Builds the transfer summary report entirely in its constructor. Choices and results come from
 * the TFTransfer form found by climbing the owner chain; its documents are copied into
 * m_documenti, which feeds the main band. The lines under a document are not loaded in advance but
 * queried when the report reaches that document. Without a form the layout is still built, with no
 * documents and a fixed text in the heading.
 */
#include "outside/RepTra.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "outside/Transfer.h"
#include "platform/core/Italian.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "printing/Intestazione.h"
#include "printing/Periodo.h"
#include "printing/RDialog.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

constexpr double kRiga = 4.5;

QColor ColoreLogo()
{
    // Only the success flag of the conversion is used here: an empty setting, or one that is not a
    // whole number, gives black.
    const QString setting = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    bool numero = false;
    setting.toLongLong(&numero);
    return numero ? app::ColourFromSetting(setting) : QColor(Qt::black);
}

// The print manager that owns the report and the summary form that owns the manager.
TQRDialog *Dialogo(QObject *owner)
{
    // The climb starts at the owner itself and the nearest match wins; with none the result is
    // null, which the constructor has to allow for.
    for (QObject *o = owner; o != nullptr; o = o->parent())
        if (auto *d = qobject_cast<TQRDialog *>(o)) return d;
    return nullptr;
}

TFTransfer *Riepilogo(QObject *owner)
{
    for (QObject *o = owner; o != nullptr; o = o->parent())
        if (auto *f = qobject_cast<TFTransfer *>(o)) return f;
    return nullptr;
}

} // namespace

TRepTra::TRepTra(QObject *owner) : printing::ReportForm(owner)
{
    TQRDialog *dialogo = Dialogo(owner);
    TFTransfer *form = Riepilogo(owner);
    // False without a form, so the details block further down can use `form` without testing it.
    const bool dettagli = form != nullptr && form->CheckBox1->isChecked();
    const QString cessionario = form ? form->NomeCessionario() : QString();

    m_documenti = std::make_unique<rep::TableSource>();
    m_documenti->SetColumns({QStringLiteral("DATADOC"), QStringLiteral("NUMDOC"),
                             QStringLiteral("NOMINATIVO"), QStringLiteral("QNT"),
                             QStringLiteral("SERIEPRIMA")});
    // The values must follow the order of the columns set above. SERIEPRIMA is not printed: it is
    // the key by which the document's lines are found later.
    if (form)
        for (const outside::DocumentoTrovato &d : form->Ricerca().documenti)
            m_documenti->AddValues({FormatDate(d.dataDoc), d.numDoc, d.nominativo, d.qnt, d.serieprima});
    m_documenti->First();

    rep::Report &r = QuickRep1;
    r.SetTitle(QStringLiteral("Riepilogo Transfer"));
    r.Description() = QStringList{QStringLiteral("Riepilogo Transfer"), cessionario};
    r.Page().SetA4(rep::Orientation::Portrait);
    r.Page().SetMargins(10, 10, 10, 10);
    const double larghezza = r.Page().BodyWidth();

    // A height of 36 just holds two rows of captions: the second starts at 31.5 and is 4.5 high.
    rep::Band &testa = r.AddBand(rep::BandKind::PageHeader, 36);
    testa
        .Add<rep::Label>(QStringLiteral("TestaPagina"), 0, 0, larghezza, kRiga,
                         dialogo ? dialogo->TestoTestata : QString())
        .GetFont()
        .size = 8;
    auto &logo = testa.Add<rep::Label>(QStringLiteral("Logo"), 0, 6, larghezza, 8,
                                       app::Setting(QStringLiteral("USER_LOGO")));
    logo.GetFont().size = 14;
    logo.GetFont().bold = true;
    logo.GetFont().color = ColoreLogo();
    auto &titolo = testa.Add<rep::Label>(QStringLiteral("Titolo"), 0, 15, larghezza, 7,
                                         QStringLiteral("Riepilogo Transfer"));
    titolo.GetFont().size = 12;
    titolo.GetFont().bold = true;
    titolo.SetAlignment(rep::Align::Center);
    testa.Add<rep::Label>(QStringLiteral("Mandataria"), 0, 22, larghezza, kRiga,
                          form ? cessionario + QStringLiteral(" - Dal ") +
                                     printing::DataStampata(*form->MaskEdit1) + QStringLiteral(" al ") +
                                     printing::DataStampata(*form->MaskEdit2)
                               : QStringLiteral("Ditta Mandataria"));
    // Each x matches that of the field printed under the caption, so the two must be moved
    // together. The detail captions form the second row and are left out when no details are asked
    // for.
    const struct {
        const char *testo;
        double x, w;
        bool dettaglio;
    } colonne[] = {{"Data", 0, 22, false},
                   {"Numero", 24, 18, false},
                   {"Ragione Sociale Cliente", 44, 100, false},
                   {"Nr.Articoli", 160, 30, false},
                   {"/ Codice e Descrizione Articolo", 44, 100, true},
                   {"Qnt.Venduta", 150, 40, true}};
    for (const auto &c : colonne) {
        if (c.dettaglio && !dettagli) continue;
        auto &l = testa.Add<rep::Label>(QStringLiteral("Cap") + QString::fromUtf8(c.testo), c.x,
                                        c.dettaglio ? 31.5 : 27, c.w, kRiga, QString::fromUtf8(c.testo));
        l.GetFont().bold = true;
    }

    // The band is 5.5 high and its fields 4.5, placed at 0.5, which leaves 0.5 free above and
    // below them.
    rep::Band &documento = r.SetDetail(m_documenti.get(), kRiga + 1);
    documento.Add<rep::DataField>(QStringLiteral("Data"), 0, 0.5, 22, kRiga, QStringLiteral("DATADOC"));
    documento.Add<rep::DataField>(QStringLiteral("Numero"), 24, 0.5, 18, kRiga, QStringLiteral("NUMDOC"));
    documento.Add<rep::DataField>(QStringLiteral("Nominativo"), 44, 0.5, 110, kRiga,
                                  QStringLiteral("NOMINATIVO"));
    documento.Add<rep::DataField>(QStringLiteral("Qnt"), 160, 0.5, 30, kRiga, QStringLiteral("QNT"))
        .SetAlignment(rep::Align::Right);

    if (dettagli) {
        m_righe = std::make_unique<rep::TableSource>();
        rep::SubDetail &righe = r.AddSubDetail(m_righe.get(), kRiga);
        // The code and the description share one field, so that a long code is printed whole and
        // only the description gives way at the quantity's column.
        righe.Add<rep::DataField>(QStringLiteral("IdFor"), 44, 0, 104, kRiga, QStringLiteral("ARTICOLO"));
        // The article field ends at 148 (44 + 104), 2 short of this column.
        auto &qnt =
            righe.Add<rep::DataField>(QStringLiteral("QntVenduta"), 150, 0, 40, kRiga, QStringLiteral("QNT"));
        qnt.SetMask(QStringLiteral("#####0.000"));
        qnt.SetAlignment(rep::Align::Right);
        const int codFor = form->Cessionario();
        // Runs later, with the report on a document, and fills m_righe with that document's lines.
        // The manufacturer's code is captured by value, so the handler does not go back to the
        // form.
        righe.OnMasterRecord = [this, codFor](rep::DataSource &master) {
            m_righe->SetColumns({QStringLiteral("ARTICOLO"), QStringLiteral("QNT")});
            for (const outside::RigaRiepilogo &riga : outside::RigheRiepilogo(
                     *Dati->Database2, master.Value(QStringLiteral("SERIEPRIMA")).toInt(), codFor))
                m_righe->AddValues({QString(riga.idFor + QStringLiteral("  ") + riga.descriz), riga.qnt});
            m_righe->First();
        };
    }

    printing::PiedeDataPagina(r, larghezza, kRiga, dialogo ? dialogo->TestoCoda : QString());
}

// Defined here because the header only declares rep::TableSource, and unique_ptr needs the
// complete type to delete it.
TRepTra::~TRepTra() = default;

namespace outside {

void RegistraRepTra()
{
    if (app::IsRegistered(152)) return;
    app::RegisterReport(152, [](const app::ReportContext &context) -> app::ReportJob {
        // The owner decides what is printed: the constructor climbs from it to find the dialog and
        // the summary form.
        auto *form = new TRepTra(context.owner);
        return form->Job();
    });
}

} // namespace outside
