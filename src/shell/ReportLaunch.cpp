/*
 * Maps print commands to their reports and runs them. BuildTable makes one entry per command: the
 * report codes, whether the parameter dialog opens, how that dialog is adapted, which prints
 * follow from its answers and what comes after them. LaunchReport takes an entry through these
 * steps in that order and stops at a cancel, a refusal or a print that did not happen.
 * RunWithParameters reuses only the dialog, for an action its caller supplies. One form class
 * serves all these commands, so the set-up functions show, hide and relabel its controls.
 */
#include "shell/ReportLaunch.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "bookkeeping/RegistriIva.h"
#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Minimised.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <memory>

namespace shell {

namespace {

using app::Command;
using Prepare = std::function<void(TFImposta &, const QDate &)>;

// --- Pieces of the dialog set-ups ----------------------------------------------------------------

void ShowPage(TFImposta &d, QWidget *page, bool active = false)
{
    // Making a page visible does not select it; a set-up asks for that with active.
    d.SetTabVisible(page, true);
    if (active) d.PageControl1->setCurrentWidget(page);
}

void HidePage(TFImposta &d, QWidget *page)
{
    d.SetTabVisible(page, false);
}

// A page that is hidden while it is current gives way to the first page still shown.
void KeepVisiblePageCurrent(TFImposta &d)
{
    if (d.TabVisible(d.PageControl1->currentWidget())) return;
    // Takes the first visible page in tab order; if none is shown, the current index stays as it
    // is.
    for (int i = 0; i < d.PageControl1->count(); ++i) {
        if (d.PageControl1->isTabVisible(i)) {
            d.PageControl1->setCurrentIndex(i);
            return;
        }
    }
}

void ExclusionBox(TFImposta &d)
{
    d.CheckBox3->setText(QStringLiteral("Escludi scadenze Riba, Rid etc. e partite regolate"));
    // The setting has the opposite sense of the box: "N" ticks the exclusion, and another value
    // leaves it unticked.
    d.CheckBox3->setChecked(app::Setting(QStringLiteral("PartiteChiuse")) == QLatin1String("N"));
    d.CheckBox3->show();
}

void OrderingGroup(TFImposta &d)
{
    d.GroupBox5->show();
}

// The sub-accounts of the ledger group a setting names, in the "Selezione" list.
void SubAccounts(TFImposta &d, const QString &caption, const QString &groupSetting)
{
    ShowPage(d, d.TabSheet3);
    d.GroupBox2->setTitle(caption);
    d.Table1->Open();
    d.Table2->Open();
    // Table1 is placed on the group named by the setting; the box itself lists Table2 and starts
    // on key 0, that is with nothing chosen.
    d.Table1->Locate(QStringLiteral("Cod_Mas"), app::SettingValue(groupSetting));
    d.DBLookupComboBox1->SetList(d.Table2, QStringLiteral("Cod_Sub"), QStringLiteral("Sottoconto"));
    d.DBLookupComboBox1->SetKeyValue(0);
}

void CostCentre(TFImposta &d)
{
    d.GroupBox1->setMinimumHeight(97);
    d.Label8->show();
    d.DBLookupComboBox4->show();
}

void PrintsReportBox(TFImposta &d, const QString &caption)
{
    d.CheckBox3->setText(caption);
    d.CheckBox3->setMinimumWidth(d.GroupBox5->sizeHint().width());
    d.CheckBox3->show();
}

// "Avanzate" alone, the partner group enabled with one partner list under a new caption.
void PartnerPage(TFImposta &d, const QString &caption)
{
    d.RadioButton3->hide();
    d.RadioButton4->hide();
    d.RadioButton5->hide();
    d.RadioButton6->hide();
    // The first page is hidden and the second made current together, so the dialog opens on the
    // partner list.
    HidePage(d, d.TabSheet1);
    ShowPage(d, d.TabSheet2, true);
    d.Label5->setText(caption);
    d.DBLookupComboBox2->setMinimumWidth(255);
    d.CheckBox2->show();
    d.GroupBox3->setEnabled(true);
}

void FormsPage(TFImposta &d)
{
    HidePage(d, d.TabSheet1);
    ShowPage(d, d.TabSheet2, true);
}

// --- What a confirmed dialog prints ---------------------------------------------------------------

ReportPrints Print(int code)
{
    // Copies 0 leaves the print manager's own count, the carrier is blank and the empty refusal
    // lets LaunchReport go on.
    return ReportPrints{{ReportPrint{code, 0, {}}}, {}};
}

// "Cronologico" prints the first code, "Nominativo" the second.
std::function<ReportPrints(const TFImposta *)> ByOrdering(int chronological, int byName)
{
    // The two codes are captured by value because the returned function outlives this call in the
    // static table. The dialog pointer is read without a test, so an entry using it must open the
    // dialog.
    return [=](const TFImposta *d) { return Print(d->RadioButton9->isChecked() ? chronological : byName); };
}

// The second code follows the first when the dialog's box is ticked.
std::function<ReportPrints(const TFImposta *)> WithSecondWhenTicked(int first, int second)
{
    return [=](const TFImposta *d) {
        ReportPrints prints = Print(first);
        // Appended after the first, so LaunchReport prints it only if the first was printed.
        if (d->CheckBox3->isChecked()) prints.prints.push_back({second, 0, {}});
        return prints;
    };
}

int DeliveryNoteCopies()
{
    bool ok = false;
    // A setting of "3" gives 3 copies; an empty or non-numeric one gives 1. A number of 0 or less
    // is returned as it is, and LaunchReport then leaves the manager's own count.
    const int copies = app::SettingValue(QStringLiteral("CopieBordero")).toString().trimmed().toInt(&ok);
    return ok ? copies : 1;
}

ReportPrints CarrierPrints(const TFImposta *d)
{
    const QString carrier = d->DBLookupComboBox1->Text().trimmed();
    // Without a carrier the print list is empty and the refusal text is set, so LaunchReport shows
    // the message and prints nothing.
    if (carrier.isEmpty()) return ReportPrints{{}, QStringLiteral("Non è stato selezionato il vettore !")};
    // Report 66 uses the configured number of copies; 144 is printed once and alone receives the
    // carrier's name.
    return ReportPrints{{ReportPrint{66, DeliveryNoteCopies(), {}}, ReportPrint{144, 1, carrier}}, {}};
}

// A register of sales or purchases needs the group of its subjects' accounts: without it the
// print manager does not open, and the export does not follow.
std::function<ReportPrints(const TFImposta *)> RegisterPrint(bookkeeping::Registro registro)
{
    return [registro](const TFImposta *) {
        try {
            // Called only for the exception it throws when the group is missing; the message
            // becomes the refusal and is shown as a warning instead of an error.
            bookkeeping::MastroRegistro(registro);
        } catch (const db::Error &error) {
            return ReportPrints{{}, error.Message()};
        }
        // The enum's value is the report code printed, while CodesRegistered looks at the code
        // listed in the entry: the two must stay equal.
        return Print(int(registro));
    };
}

// The accounting export that the sales register may ask for, registered by its subsystem;
// nothing happens while none is registered.
void SalesRegisterExport(QWidget *owner)
{
    if (!app::SettingYes(QStringLiteral("CreaFileRv"))) return;
    const app::FormCommand *exportForm =
        app::CommandRegistry::Instance().Find(Command::EsportazioneRegistroVendite);
    if (exportForm == nullptr || !exportForm->create) return;
    ui::BusyCursor busy;
    // Owned here, so the form is destroyed when this function ends, also when the type test below
    // throws; LaunchReport catches that error and shows it.
    std::unique_ptr<QWidget> form(exportForm->create(owner));
    auto *dialog = qobject_cast<QDialog *>(form.get());
    if (dialog == nullptr)
        throw db::Error(
            QStringLiteral("Il modulo %1 non è una finestra di dialogo.")
                .arg(QString::fromLatin1(app::InfoOf(Command::EsportazioneRegistroVendite).formClass)));
    ui::ShowModal(dialog);
}

// --- The table ------------------------------------------------------------------------------------

ReportCommand WithoutDialog(Command command, const char *handler, int code)
{
    // LaunchReport tests the empty prepare, prints and after functions before use; with no prints
    // function it prints the single code.
    return ReportCommand{command, handler, {code}, false, {}, {}, {}};
}

ReportCommand AsDesigned(Command command, const char *handler, int code)
{
    // The dialog opens without any change to its controls, and the code is printed when it is
    // confirmed.
    return ReportCommand{command, handler, {code}, true, {}, {}, {}};
}

ReportCommand WithSetUp(Command command, const char *handler, int code, Prepare prepare)
{
    // prepare runs while the dialog is being set up, with the date LaunchReport was given.
    return ReportCommand{command, handler, {code}, true, std::move(prepare), {}, {}};
}

std::vector<ReportCommand> BuildTable()
{
    using C = Command;
    // Used for a caption with an accented letter, whose bytes must be read as UTF-8.
    const auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
    std::vector<ReportCommand> table;

    // Scadenzario > Stampe
    table.push_back({C::ScadenzeClienti,
                     "Label133Click",
                     {31, 80},
                     true,
                     [](TFImposta &d, const QDate &) {
                         // Both codes of the entry are listed for CodesRegistered, but one run
                         // prints a single one: 31 when the first ordering button is checked, 80
                         // otherwise.
                         ExclusionBox(d);
                         d.CheckBox4->setText(QStringLiteral("Visualizza solamente partite a debito"));
                         d.CheckBox4->show();
                         OrderingGroup(d);
                     },
                     ByOrdering(31, 80),
                     {}});
    table.push_back({C::ScadenzeFornitori,
                     "Label134Click",
                     {32, 81},
                     true,
                     [](TFImposta &d, const QDate &) {
                         OrderingGroup(d);
                         ExclusionBox(d);
                     },
                     ByOrdering(32, 81),
                     {}});
    table.push_back({C::ScadenzeAgenti,
                     "Label135Click",
                     {44, 134},
                     true,
                     [](TFImposta &d, const QDate &) {
                         ExclusionBox(d);
                         OrderingGroup(d);
                         ShowPage(d, d.TabSheet3);
                         d.GroupBox2->setTitle(QStringLiteral(" Agente "));
                         // The agents take the place of the query's own text, which the entry for
                         // adopted books leaves as it is.
                         d.Query1->SetSQL(QStringList{QStringLiteral("select cod_cli,nominativo from agenti"),
                                                      QStringLiteral("order by nominativo")});
                         d.Query1->Open();
                         d.DBLookupComboBox1->SetList(d.Query1, QStringLiteral("Cod_Cli"),
                                                      QStringLiteral("Nominativo"));
                         d.DBLookupComboBox1->SetKeyValue(0);
                     },
                     ByOrdering(44, 134),
                     {}});
    table.push_back(WithSetUp(C::PartiteViaggianti, "Label136Click", 43, [](TFImposta &d, const QDate &) {
        SubAccounts(d, QStringLiteral(" Sottoconto "), QStringLiteral("Conto_Corrente"));
        d.GroupBox6->show();
    }));
    table.push_back(WithoutDialog(C::SituazioneFidi, "Label138Click", 85));
    table.push_back(WithSetUp(
        C::RiepilogoPresentazioni, "RiepilogoPresentazioni1Click", 141, [](TFImposta &d, const QDate &) {
            SubAccounts(d, QStringLiteral(" Sottoconto "), QStringLiteral("MastroEffetti"));
        }));

    // Primanota > Stampe
    table.push_back(AsDesigned(C::GiornalePrimanota, "Label121Click", 30));
    table.push_back(
        WithSetUp(C::RegistroDisponibilita, "Label122Click", 29, [text](TFImposta &d, const QDate &) {
            SubAccounts(d, text(" Sottoconto Disponibilità "), QStringLiteral("Conto_Disp"));
            d.GroupBox6->setTitle(QStringLiteral(" Movimenti del Mastro "));
            d.GroupBox6->show();
            // The box held the company currency: no group is chosen before it lists the groups,
            // whose codes are numbers.
            d.DBLookupComboBox3->SetKeyValue(0);
            d.DBLookupComboBox3->SetList(Dati->Mastri, QStringLiteral("Cod_Mas"), QStringLiteral("Des_Mas"));
        }));
    {
        // The export follows a confirmed dialog only: after a cancel nothing is printed, and
        // the export would read a period the user gave up.
        ReportCommand registroVendite = AsDesigned(C::RegistroVendite, "RegistroVendite1Click", 111);
        // The helper leaves prints and after empty, so both are filled in before the entry is
        // moved into the table.
        registroVendite.prints = RegisterPrint(bookkeeping::Registro::Vendite);
        // It also needs the print itself to have happened: leaving the print manager without
        // printing skips the export.
        registroVendite.after = SalesRegisterExport;
        table.push_back(std::move(registroVendite));
    }
    ReportCommand registroAcquisti = AsDesigned(C::RegistroAcquisti, "RegistroAcquisti1Click", 112);
    registroAcquisti.prints = RegisterPrint(bookkeeping::Registro::Acquisti);
    table.push_back(std::move(registroAcquisti));
    table.push_back(AsDesigned(C::RegistroCorrispettivi, "RegistroCorrispettivi1Click", 110));
    table.push_back(WithSetUp(C::ContoEconomicoRegistrazione, "Label123Click", 45,
                              [](TFImposta &d, const QDate &) { CostCentre(d); }));
    table.push_back(WithSetUp(C::ContoEconomicoRiferimento, "Label125Click", 54,
                              [](TFImposta &d, const QDate &) { CostCentre(d); }));
    table.push_back(WithSetUp(C::StatisticheDocumenti, "Label127Click", 84, [](TFImposta &d, const QDate &) {
        HidePage(d, d.TabSheet2);
        HidePage(d, d.TabSheet3);
        // The ordering buttons are reused for another question. The entry has one code, so the
        // answer does not choose the report as ByOrdering does.
        d.RadioButton9->setText(QStringLiteral("Clienti"));
        d.RadioButton10->setText(QStringLiteral("Fornitori"));
        OrderingGroup(d);
    }));
    table.push_back({C::StatisticheChiusure,
                     "StatisticheChiusure1Click",
                     {126, 127},
                     true,
                     [](TFImposta &d, const QDate &) {
                         // The ticked box adds report 127 behind 126; unticked, 126 alone is
                         // printed.
                         PrintsReportBox(d, QStringLiteral("Stampa rapporto statistico presenze"));
                     },
                     WithSecondWhenTicked(126, 127),
                     {}});
    table.push_back({C::StatisticheOperatori,
                     "StatisticheOperatori1Click",
                     {148, 149},
                     true,
                     [](TFImposta &d, const QDate &) {
                         PrintsReportBox(d, QStringLiteral("Stampa rapporto statistico presenze"));
                     },
                     WithSecondWhenTicked(148, 149),
                     {}});
    table.push_back(WithSetUp(C::RegistroClientiFornitori, "RegistroClientiFornitori1Click", 158,
                              [](TFImposta &d, const QDate &today) {
                                  HidePage(d, d.TabSheet1);
                                  ShowPage(d, d.TabSheet2, true);
                                  d.RadioButton3->hide();
                                  d.RadioButton4->hide();
                                  d.Label7->show();
                                  d.SpinEdit1->show();
                                  // Proposes the previous year: opened in 2031 it shows 2030.
                                  d.SpinEdit1->setValue(today.year() - 1);
                                  d.Label5->hide();
                                  d.DBLookupComboBox2->hide();
                                  d.GroupBox3->setEnabled(true);
                              }));

    // Magazzino > Stampe, Statistiche, Tracciabilità
    table.push_back(
        WithSetUp(C::ListaArticoliInseriti, "Label105Click", 52, [](TFImposta &d, const QDate &today) {
            ShowPage(d, d.TabSheet1);
            HidePage(d, d.TabSheet2);
            HidePage(d, d.TabSheet3);
            d.RadioButton1->hide();
            d.RadioButton2->hide();
            d.Label2->setEnabled(true);
            d.MaskEdit1->setEnabled(true);
            // Today is the proposed date in the one box left; the second date and the two choice
            // buttons are hidden.
            d.MaskEdit1->setText(FormatDate(today));
            d.Label1->hide();
            d.MaskEdit2->hide();
        }));
    table.push_back(WithoutDialog(C::DisponibilitaImpegnativi, "Label106Click", 67));
    table.push_back(
        WithSetUp(C::GiacenzeContoDeposito, "Label110Click", 101,
                  [](TFImposta &d, const QDate &) { PartnerPage(d, QStringLiteral("Depositario")); }));
    table.push_back(WithSetUp(C::SituazioneCauzioni, "Label111Click", 102, [](TFImposta &d, const QDate &) {
        PartnerPage(d, QStringLiteral("Cliente"));
    }));
    table.push_back(WithSetUp(C::VenditeAgenti, "VenditeAgenti1Click", 136, [](TFImposta &d, const QDate &) {
        ShowPage(d, d.TabSheet3);
        d.CheckBox1->hide();
        d.Table1->Open();
        d.GroupBox6->setTitle(QStringLiteral(" Reparto "));
        d.GroupBox6->show();
        // As for the availability register: the box held the company currency.
        d.DBLookupComboBox3->SetKeyValue(0);
        d.DBLookupComboBox3->SetList(Dati->Reparti, QStringLiteral("Cod_Rep"), QStringLiteral("Des_Rep"));
        // The query is refreshed first, so the box lists the agents as they now stand.
        TDati::RefreshQuery(Dati->Agenti);
        d.GroupBox2->setTitle(QStringLiteral(" Agente "));
        d.DBLookupComboBox1->SetList(Dati->Agenti, QStringLiteral("Cod_Cli"), QStringLiteral("Nominativo"));
        d.DBLookupComboBox1->SetKeyValue(0);
        d.CheckBox3->setText(QStringLiteral("Visualizza riepilogo documenti"));
        // Ticked by default, unlike the same box in ExclusionBox, which follows a setting.
        d.CheckBox3->setChecked(true);
        d.CheckBox3->show();
        d.CheckBox4->show();
    }));
    table.push_back(WithSetUp(C::VenditeOperatori, "VenditeOperatori1Click", 155,
                              [](TFImposta &d, const QDate &) { d.CheckBox4->show(); }));
    table.push_back(AsDesigned(C::RiepilogoLotti, "Stampe3Click", 143));

    // Documenti > Stampe
    table.push_back(WithSetUp(C::DocumentiDaFatturare, "Label95Click", 88,
                              [](TFImposta &d, const QDate &) { OrderingGroup(d); }));
    table.push_back({C::BorderoVettore,
                     "Label94Click",
                     {66, 144},
                     true,
                     [](TFImposta &d, const QDate &) {
                         HidePage(d, d.TabSheet1);
                         HidePage(d, d.TabSheet2);
                         ShowPage(d, d.TabSheet3);
                         // Of these four pages two stay: the carrier list and TabSheet4, which is
                         // the one shown first.
                         ShowPage(d, d.TabSheet4, true);
                         d.GroupBox2->setTitle(QStringLiteral(" Vettore "));
                         TDati::RefreshQuery(Dati->Fornitori);
                         // No key is preset here, and CarrierPrints turns down a box left empty.
                         d.DBLookupComboBox1->SetList(Dati->Fornitori, QStringLiteral("Cod_Cli"),
                                                      QStringLiteral("Nominativo"));
                     },
                     CarrierPrints,
                     {}});
    table.push_back(AsDesigned(C::ArriviMagazzino, "ArrividiMagazzino1Click", 107));
    table.push_back(WithoutDialog(C::CartaIntestata, "Label96Click", 56));
    table.push_back(WithSetUp(C::Busta, "Label97Click", 58, [](TFImposta &d, const QDate &) {
        FormsPage(d);
        d.CheckBox2->setText(QStringLiteral("Stampa intestazione e logo azienda"));
        d.CheckBox2->setChecked(true);
        d.CheckBox2->show();
    }));
    table.push_back(
        WithSetUp(C::FrontespizioFax, "Label98Click", 57, [](TFImposta &d, const QDate &) { FormsPage(d); }));
    table.push_back(WithoutDialog(C::LayoutDocumenti, "Label166Click", 51));

    // Libri Scolastici
    table.push_back(WithSetUp(
        C::RiepilogoLibriAdottati, "RiepilogoLibriAdottati1Click", 116, [](TFImposta &d, const QDate &) {
            // Hiding this page without naming another as active leaves the choice to
            // KeepVisiblePageCurrent.
            HidePage(d, d.TabSheet1);
            ShowPage(d, d.TabSheet3);
            d.GroupBox2->setTitle(QStringLiteral(" Casa Editrice "));
            d.DBLookupComboBox1->SetList(d.Query1, QStringLiteral("Cod_Edi"), QStringLiteral("Editore"));
            // The empty choice is an empty string here, not the number 0 of the other lists.
            d.DBLookupComboBox1->SetKeyValue(QString());
            d.Query1->Open();
        }));
    table.push_back(WithSetUp(C::RiepilogoCreditiClienti, "RiepilogoCreditiClienti1Click", 129,
                              [](TFImposta &d, const QDate &) {
                                  HidePage(d, d.TabSheet1);
                                  HidePage(d, d.TabSheet2);
                                  ShowPage(d, d.TabSheet3, true);
                                  d.GroupBox2->setTitle(QStringLiteral("Categoria Cliente"));
                                  d.GroupBox2->show();
                                  d.DBLookupComboBox1->SetList(Dati->Posizioni, QStringLiteral("Cod_Pos"),
                                                               QStringLiteral("Posizione"));
                                  d.DBLookupComboBox1->SetKeyValue(0);
                              }));
    return table;
}

} // namespace

const std::vector<ReportCommand> &ReportCommands()
{
    // Built at the first call and kept unchanged until the program ends, so references and entry
    // pointers stay valid. Building touches no database: Dati and the settings are read when the
    // stored functions run.
    static const std::vector<ReportCommand> table = BuildTable();
    return table;
}

const ReportCommand *FindReportCommand(app::Command command)
{
    for (const ReportCommand &entry : ReportCommands()) {
        // The first entry for a command wins, so a second one for the same command would not be
        // reached.
        if (entry.command == command) return &entry;
    }
    // Null tells the caller that the command has no report entry.
    return nullptr;
}

bool CodesRegistered(const ReportCommand &command)
{
    // All the codes must be registered, also those a run may not need: ScadenzeClienti wants both
    // 31 and 80. An empty list passes, but LaunchReport takes the first code when there is no
    // prints function, so such an entry needs at least one.
    for (int code : command.codes) {
        if (!app::IsRegistered(code)) return false;
    }
    return true;
}

void LaunchReport(QWidget *owner, const ReportCommand &command, const QDate &today)
{
    try {
        // Declared first so that it goes last: the report forms read it while they print.
        std::unique_ptr<TFImposta> dialog;
        if (command.withDialog) {
            dialog = printing::MostraImpostazioni(owner, [&](TFImposta &d) {
                // The entry's changes come first, since they may hide the page that is current;
                // the repair of the selection must see the final state.
                if (command.prepare) command.prepare(d, today);
                KeepVisiblePageCurrent(d);
            });
            // A cancelled dialog ends the job before anything is printed and before the follow-up.
            if (!dialog) return;
        }
        // The dialog pointer is null for entries without one; their prints function is empty, so
        // the first code is printed and the pointer goes unused.
        const ReportPrints prints =
            command.prints ? command.prints(dialog.get()) : Print(command.codes.front());
        if (!prints.refusal.isEmpty()) {
            ui::MessageDlg(prints.refusal, ui::DialogType::Warning, ui::mbOk);
            return;
        }
        bool printed = true;
        {
            // The inner block ends this object's life before the follow-up runs, which may open a
            // dialog of its own over the owner.
            ui::Minimised minimised(owner);
            // A print that did not happen (a report that could not be made, a manager left
            // without printing) ends the job: the next print would show another run's data.
            for (const ReportPrint &print : prints.prints) {
                printed = printing::StampaReport(owner, print.code, [&print](TQRDialog &manager) {
                    // 0 copies means that the manager keeps its own count, as for the plain
                    // prints.
                    if (print.copies > 0) manager.SpinEdit1->setValue(print.copies);
                    manager.NomeVettore = print.carrier;
                });
                if (!printed) break;
            }
        }
        // Every requested print must have succeeded: with two prints, a failure of the second one
        // also skips this.
        if (printed && command.after) command.after(owner);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void RunWithParameters(QWidget *owner, const std::function<void(TFImposta &)> &prepare,
                       const std::function<void(TFImposta &)> &action)
{
    try {
        // Unlike in LaunchReport, this object is already in place while the dialog is open, and no
        // page is selected for the caller: prepare must leave a visible page current.
        ui::Minimised minimised(owner);
        const std::unique_ptr<TFImposta> dialog = printing::MostraImpostazioni(owner, prepare);
        // A cancelled dialog skips action; the dialog lives until action returns, so its controls
        // can be read there.
        if (dialog) action(*dialog);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

} // namespace shell
