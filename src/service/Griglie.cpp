/*
 * Fills two attendance grids, one line per worker for a month and one week from Monday to
 * Saturday, and prints them. Each dialog owns a numbered table copy; Esegui closes it, has the
 * service layer refill it, reopens it and asks the print system for report 39 or 61 by number. The
 * report factories get no grid as an argument: they reach the dialog through RMensile or
 * RSettimanale and read its open table and its controls. RegisterGriglieReports therefore has to
 * run before the first print, and the dialog has to stay alive while its report is being made.
 */
#include "service/Griglie.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "masterdata/RepCodici.h"
#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"
#include "service/PresenzeDati.h"
#include "service/PresenzeRegole.h"
#include "service/Riepilogo.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// A QPointer turns null when its dialog is destroyed, which is what the report factories test. The
// constructor of each dialog sets it, so it names the dialog built last.
QPointer<TRMensile> RMensile;
QPointer<TRSettimanale> RSettimanale;

namespace {

// The worker's name beside the grid's codes.
void Nomi(db::Table &t, const QString &codice)
{
    // The list has to be open before the lookup field is tied to it, since each name is found
    // there by COD_CLI.
    TDati::OpenShared(Dati->Personale);
    t.AddLookupField(QStringLiteral("NOMINATIVO"), db::FieldType::String, 30, Dati->Personale, codice,
                     QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"), true);
}

} // namespace

// --- Monthly grid ---------------------------------------------------------------------------------------

TRMensile::TRMensile(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RMensile"));
    setWindowTitle(QStringLiteral("Presenze Mensili"));
    setAttribute(Qt::WA_DeleteOnClose);
    SpinEdit1 = new QSpinBox(this);
    // Ranges come before values: a new spin box stops at 99, so a year set first would be cut to
    // 99 and then raised to 1997. A current year past the upper limit is shown as that limit.
    SpinEdit1->setRange(1, 12);
    SpinEdit2 = new QSpinBox(this);
    SpinEdit2->setRange(1997, service::UltimoAnnoMensile());
    const QDate oggi = QDate::currentDate();
    SpinEdit1->setValue(oggi.month());
    SpinEdit2->setValue(oggi.year());
    CheckBox1 = new QCheckBox(QStringLiteral("Visualizza tutte le risorse"), this);
    CheckBox1->setChecked(true);
    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Annulla"), this);
    ui::SetCancelButton(this, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TRMensile::Esegui);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    auto *periodo = new QFormLayout;
    periodo->addRow(QStringLiteral("Mese"), SpinEdit1);
    periodo->addRow(QStringLiteral("Anno"), SpinEdit2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ui::Group(QStringLiteral(" Periodo selezionato "), periodo, this));
    layout->addWidget(CheckBox1);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn2}));
    // The number is appended to the base name, so 3 would give "Mensile3". Table1 and the filling
    // step both take the name from m_copia->Nome() and do not build it again.
    m_copia = std::make_unique<service::CopiaLocale>(*Dati->Database3, QStringLiteral("Mensile"),
                                                     QStringLiteral("Mensile") +
                                                         QString::number(service::NumeroCopia(*Dati)));
    Table1 = new db::Table(Dati->Database3, m_copia->Nome(), this);
    Table1->SetIndexFieldNames(QStringLiteral("COD_CLI"));
    Nomi(*Table1, QStringLiteral("COD_CLI"));
    // Set last, when Table1 exists, because report 39 dereferences it through this pointer.
    RMensile = this;
}

TRMensile::~TRMensile()
{
    // The copy is a member and goes as soon as this body ends, while Table1 is a child object that
    // Qt deletes only later. Without this close the copy would be released with the table still
    // open on it.
    Table1->Close();
}

bool TRMensile::Esegui()
{
    return ui::Guarded([this] {
        {
            // The inner block ends the busy cursor before the print step, which may have its own
            // windows to show.
            ui::BusyCursor busy;
            // The rows are rewritten by name, not through Table1, so it is closed first and reads
            // the new rows when it opens again.
            Table1->Close();
            service::RiempiMensile(*Dati, m_copia->Nome(), Modalita, SpinEdit1->value(), SpinEdit2->value(),
                                   CheckBox1->isChecked());
            Table1->Open();
        }
        printing::StampaReport(this, 39);
    });
}

// --- Weekly grid -----------------------------------------------------------------------------------------

TRSettimanale::TRSettimanale(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RSettimanale"));
    setWindowTitle(QStringLiteral("Attività Settimanali"));
    setAttribute(Qt::WA_DeleteOnClose);
    MaskEdit1 = new QLineEdit(this);
    // The mask fixes only the shape: 31/02/2024 fits it, so Esegui still has to check that the
    // date exists.
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    MaskEdit1->setText(FormatDate(QDate::currentDate()));
    TDati::OpenShared(Dati->Reparti);
    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Dati->Reparti, QStringLiteral("COD_REP"), QStringLiteral("DES_REP"));
    // Key 0 means that no department is chosen. The Delete key returns to it, and the report then
    // adds a department column.
    DBLookupComboBox1->SetKeyValue(0);
    connect(DBLookupComboBox1, &printing::LookupBox::DeletePressed, this,
            [this] { DBLookupComboBox1->SetKeyValue(0); });
    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Annulla"), this);
    ui::SetCancelButton(this, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TRSettimanale::Esegui);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    auto *impostazioni = new QFormLayout;
    impostazioni->addRow(QStringLiteral("Data"), MaskEdit1);
    impostazioni->addRow(QStringLiteral("Reparto"), DBLookupComboBox1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ui::Group(QStringLiteral(" Impostazioni "), impostazioni, this));
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn2}));
    m_copia = std::make_unique<service::CopiaLocale>(*Dati->Database3, QStringLiteral("Settimana"),
                                                     QStringLiteral("Settimana") +
                                                         QString::number(service::NumeroCopia(*Dati)));
    Table1 = new db::Table(Dati->Database3, m_copia->Nome(), this);
    Nomi(*Table1, QStringLiteral("COD_CLI"));
    // IDREP turns the REP code of a row into the department's ID_REP, for the "Rep." column of
    // report 61. Reparti was opened above for this and for the combo.
    Table1->AddLookupField(QStringLiteral("IDREP"), db::FieldType::String, 10, Dati->Reparti,
                           QStringLiteral("REP"), QStringLiteral("COD_REP"), QStringLiteral("ID_REP"), true);
    RSettimanale = this;
}

TRSettimanale::~TRSettimanale()
{
    // Closed before the copy is released, as in TRMensile.
    Table1->Close();
}

int TRSettimanale::Reparto() const
{
    // A key that is empty or not a number converts to 0, so it also counts as no department.
    return DBLookupComboBox1->KeyValue().toInt();
}

bool TRSettimanale::Esegui()
{
    const QDate data = ParseDate(MaskEdit1->text());
    // Checked before anything is closed or refilled: a wrong date leaves the previous grid and
    // InizioSettimana as they were.
    if (!data.isValid()) {
        ui::ShowMessage(QStringLiteral("'%1' non è una data valida").arg(MaskEdit1->text()));
        printing::EntraInData(MaskEdit1);
        return false;
    }
    return ui::Guarded([&] {
        {
            ui::BusyCursor busy;
            Table1->Close();
            // The start of the week comes from the filling step, not from the date typed. It must
            // be stored before printing, because TRepSet derives its day headings and its period
            // from it.
            InizioSettimana = service::RiempiSettimana(*Dati, m_copia->Nome(), data, Reparto());
            Table1->Open();
        }
        printing::StampaReport(this, 61);
    });
}

// --- Reports 39 and 61 -------------------------------------------------------------------------------

namespace {

// Report 39: one line per worker with 31 day cells. It reads the dialog's own table and keeps a
// pointer to it, so dialog and table must outlive the printing.
class TRepMese : public masterdata::TRepElenco {
public:
    TRepMese(QObject *owner, TRMensile &f)
        : TRepElenco(owner, QStringLiteral("Riepilogo Mensile"), *f.Table1, true, true), m_tabella(f.Table1)
    {
        // The day is part of the field name: G_1 to G_31 hold what is printed, M_1 to M_31 tell
        // whether the day has a memo. All 31 columns are made whatever the month.
        QList<Column> colonne{{QStringLiteral("Nominativo"), QStringLiteral("NOMINATIVO"), 40}};
        for (int d = 1; d <= 31; ++d)
            colonne.append({QString::number(d), QStringLiteral("G_%1").arg(d), 5.5});
        SetColumns(colonne);
        const double larghezza = QuickRep1.Page().BodyWidth();
        rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 7);
        // The period is taken from the spin boxes, not from the rows. The two agree because Esegui
        // prints straight after filling.
        titolo.Add<rep::Label>(QStringLiteral("Periodo"), 0, 0, larghezza, 6,
                               service::NomeMese(f.SpinEdit1->value()) + QLatin1Char(' ') +
                                   QString::number(f.SpinEdit2->value()));
        for (int d = 1; d <= 31; ++d) {
            auto &cella = QuickRep1.Get<rep::DataField>(QStringLiteral("Val%1").arg(d));
            // The cells are looked up once by name and kept, day 1 at index 0, so that the handler
            // run for each line needs no search. The columns must be set before this loop.
            m_celle[d - 1] = &cella;
            cella.SetFrame(Cornice(false));
            // A rate code has three letters: in the body font the day's cell shows only two.
            cella.GetFont().size = 7;
        }
        // A day with a memo has a red frame; the next line starts grey again.
        QuickRep1.Detail()->BeforePrint = [this](rep::PrintContext &) {
            for (int d = 1; d <= 31; ++d)
                m_celle[d - 1]->SetFrame(
                    Cornice(m_tabella->FieldByName(QStringLiteral("M_%1").arg(d)).AsBoolean()));
        };
    }

private:
    static rep::Frame Cornice(bool rossa)
    {
        rep::Frame f = rep::Frame::All();
        f.color = rossa ? QColor(Qt::red) : QColor(Qt::gray);
        return f;
    }
    db::Table *m_tabella;
    rep::DataField *m_celle[31] = {};
};

// Report 61: lines by hour, grouped by worker, with the note of each day under its activity.
class TRepSet : public masterdata::TRepElenco {
public:
    TRepSet(QObject *owner, TRSettimanale &f)
        : TRepElenco(owner, QStringLiteral("Riepilogo Settimanale"), *f.Table1, true, true)
    {
        const QDate lunedi = f.InizioSettimana;
        const QStringList giorni{QStringLiteral("Lunedì"),    QStringLiteral("Martedì"),
                                 QStringLiteral("Mercoledì"), QStringLiteral("Giovedì"),
                                 QStringLiteral("Venerdì"),   QStringLiteral("Sabato")};
        // The hour, six days and the department fill the landscape page's 277 mm.
        constexpr double giorno = 39.5;
        // Day n reads LAV(n+1) and its heading takes the first two characters of the date: if the
        // week starts on 13/05/2024, the headings are "Lunedì 13", "Martedì 14" and so on. The
        // widths add up to 12 + 6 × 39.5 + 14 = 263 mm, which leaves 14 mm of the page to spare.
        QList<Column> colonne{{QStringLiteral("Ora"), QStringLiteral("ORA"), 12}};
        for (int n = 0; n < 6; ++n)
            colonne.append({giorni.at(n) + QLatin1Char(' ') + FormatDate(lunedi.addDays(n)).left(2),
                            QStringLiteral("LAV%1").arg(n + 1), giorno});
        // The department column only when no department is chosen.
        if (f.Reparto() == 0) colonne.append({QStringLiteral("Rep."), QStringLiteral("IDREP"), 14});
        SetColumns(colonne);
        rep::Band &detail = *QuickRep1.Detail();
        // Room for two rows: the notes start at 5 and are 4.5 high, so they end at 9.5, inside the
        // band. ColumnLeft(n + 1) skips the hour column and needs the columns already set.
        detail.SetHeight(10);
        for (int n = 0; n < 6; ++n)
            detail
                .Add<rep::DataField>(QStringLiteral("Note%1").arg(n + 1), ColumnLeft(n + 1), 5, giorno, 4.5,
                                     QStringLiteral("NOTE%1").arg(n + 1))
                .GetFont()
                .size = 7;
        const double larghezza = QuickRep1.Page().BodyWidth();
        rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 12);
        titolo.Add<rep::Label>(QStringLiteral("Periodo"), 0, 0, larghezza, 5,
                               QStringLiteral("Dal ") + FormatDate(lunedi) + QStringLiteral(" al ") +
                                   FormatDate(lunedi.addDays(5)));
        titolo.Add<rep::Label>(QStringLiteral("Reparto"), 0, 6, larghezza, 5,
                               f.Reparto() == 0 ? QString() : f.DBLookupComboBox1->currentText());
        rep::Group &lavoratore = QuickRep1.AddGroup(QStringLiteral("COD_CLI"), 7);
        // A stored preference decides whether each worker starts on a new page.
        lavoratore.SetNewPageBefore(
            Dati->Preferiti->FieldByName(QStringLiteral("NuovaPaginaSettimana")).AsBoolean());
        lavoratore.Header()
            .Add<rep::DataField>(QStringLiteral("Nominativo"), 0, 1, 90, 5, QStringLiteral("NOMINATIVO"))
            .GetFont()
            .bold = true;
        const QString logo = app::Setting(QStringLiteral("Logo")).trimmed();
        if (app::SettingYes(QStringLiteral("StampaLogo")) && !logo.isEmpty()) {
            const double mm = 25.4 / 96.0 / 2.0; // screen pixels, printed at half size
            // The size is halved, rounded and doubled again, so an odd width counts as the next
            // even one. With 200 pixels: 100 × 0.1323 × 2, about 26.5 mm; 201 pixels give the same
            // as 202, about 26.7 mm.
            const double w = qRound(app::SettingInteger(QStringLiteral("LogoLarghezza")) / 2.0) * mm * 2;
            const double h = qRound(app::SettingInteger(QStringLiteral("LogoAltezza")) / 2.0) * mm * 2;
            // A missing or zero size leaves the picture out, and the header keeps its normal
            // layout.
            if (w > 0 && h > 0) {
                QuickRep1.GetBand(rep::BandKind::PageHeader)
                    ->Add<rep::Image>(QStringLiteral("Immagine"), 0, 6, w, h, logo);
                // Logo is the header element inherited from the base form, not the picture just
                // added. It moves 3 mm to the right of the picture so that the two do not overlap.
                Logo->SetLeft(w + 3);
            }
        }
    }
};

} // namespace

namespace service {

void RegisterGriglieReports()
{
    // Testing 39 is enough, since both reports are registered together; a second call changes
    // nothing.
    if (app::IsRegistered(39)) return;
    printing::RegisterReport(39, [](const app::ReportContext &context) {
        // The print can be asked for by number with no dialog open, and then there is no grid to
        // read.
        if (RMensile == nullptr)
            throw db::Error(QStringLiteral("Aprire \"Presenze Mensili\" per stamparne la griglia."));
        // The form is not deleted here, because the job it returns is used after this function
        // ends; its life is left to context.owner.
        auto *form = new TRepMese(context.owner, *RMensile);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    printing::RegisterReport(61, [](const app::ReportContext &context) {
        if (RSettimanale == nullptr)
            throw db::Error(QStringLiteral("Aprire \"Attività Settimanali\" per stamparne la griglia."));
        auto *form = new TRepSet(context.owner, *RSettimanale);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace service
