/*
 * Runs a print dialog from the choice of a report code to the finished output. Construction builds
 * the controls and loads printers, paper bins and settings; Inizializzazione, called directly or
 * through Prepara, then makes the page texts and has ApriReport store the job in m_job. Callers
 * must set CodiceReport and the related fields before that step, because Contesto reads them
 * there. "&OK" and "Ante&prima" both end in OutputByCode, which chooses the output routine by what
 * m_job holds. DestinatarioPosta is shared by callers and the e-mail box, and m_fromBox tells the
 * two apart.
 */
#include "printing/RDialog.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/core/YesNo.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Minimised.h"
#include "platform/ui/Modal.h"
#include "platform/ui/WindowPlacement.h"
#include "printing/ExportFiles.h"
#include "printing/LookupBox.h"
#include "printing/PageTexts.h"
#include "printing/Recipient.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TQRDialog *QRDialog = nullptr;

namespace {

// A dataset opened for one output and closed after it, also when the output fails.
class OpenFor {
public:
    // If Open throws, the object was never constructed and its destructor does not run, so Close
    // is not called for a dataset that failed to open.
    explicit OpenFor(db::Dataset &dataset) : m_dataset(dataset) { m_dataset.Open(); }
    ~OpenFor() { m_dataset.Close(); }
    OpenFor(const OpenFor &) = delete;
    OpenFor &operator=(const OpenFor &) = delete;

private:
    db::Dataset &m_dataset;
};

} // namespace

TQRDialog::TQRDialog(QWidget *owner) : QDialog(owner)
{
    ui::CentredOnScreen(*this);
    Stampante = [](const rep::PreparedReport &report, const rep::PrintOptions &options) {
        return rep::PrintReport(report, options);
    };
    // FormCreate fills controls that BuildUi creates, so the order is fixed. QRDialog is set last:
    // a constructor that throws leaves it as it was.
    BuildUi();
    FormCreate();
    QRDialog = this;
}

TQRDialog::~TQRDialog()
{
    // A dialog created later has taken the pointer over, and destroying the earlier one must not
    // clear it.
    if (QRDialog == this) QRDialog = nullptr;
}

void TQRDialog::BuildUi()
{
    setWindowTitle(QStringLiteral("Gestione Stampa"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    PageControl1 = new QTabWidget(this);

    Label1 = new QLabel(QStringLiteral("Descrizione del report da stampare"));
    Label2 = new QLabel(QStringLiteral("Note Aggiuntive"));
    Label7 = new QLabel(QStringLiteral("Stampante: "));
    Memo1 = new QPlainTextEdit;
    ListBox1 = new QListWidget;
    ListBox2 = new QListWidget;
    auto *lavoro = new QVBoxLayout;
    for (QWidget *w :
         {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2), static_cast<QWidget *>(Label7),
          static_cast<QWidget *>(Memo1), static_cast<QWidget *>(ListBox1), static_cast<QWidget *>(ListBox2)})
        lavoro->addWidget(w);
    lavoro->addStretch();
    for (QWidget *w :
         {static_cast<QWidget *>(Memo1), static_cast<QWidget *>(ListBox1), static_cast<QWidget *>(ListBox2)})
        w->hide();
    TabSheet1 = ui::AddPage(PageControl1, QStringLiteral("Lavoro"), lavoro);

    ComboBox1 = new QComboBox;
    ComboBox2 = new QComboBox;
    SpinEdit1 = new QSpinBox;
    // The spin box clamps whatever is set on it, so the copies handed to the printer stay between
    // 1 and 99.
    SpinEdit1->setRange(1, 99);
    SpinEdit1->setValue(1);
    CheckBox1 = new QCheckBox(QStringLiteral("Prepara stampa per trasmissione intranet"));
    auto *avanzate = new QFormLayout;
    ui::AddLabelled(avanzate, QStringLiteral("Stampante"), ComboBox1);
    ui::AddLabelled(avanzate, QStringLiteral("Alimentazione"), ComboBox2);
    ui::AddLabelled(avanzate, QStringLiteral("Copie"), SpinEdit1);
    avanzate->addRow(CheckBox1);
    TabSheet2 = ui::AddPage(PageControl1, QStringLiteral("Avanzate"), avanzate);

    CheckBox2 = new QCheckBox(QStringLiteral("Prepara la stampa per l'invio con la posta elettronica"));
    RadioButton1 = new QRadioButton(QStringLiteral("Cliente"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Fornitore"));
    DBLookupComboBox1 = new printing::LookupBox;
    Edit1 = new QLineEdit;
    CheckBox3 = new QCheckBox(QStringLiteral("Invia solamente senza stampare il documento"));
    auto *seleziona = new QFormLayout;
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(RadioButton1);
    kinds->addWidget(RadioButton2);
    kinds->addStretch();
    seleziona->addRow(kinds);
    seleziona->addRow(DBLookupComboBox1);
    seleziona->addRow(new QLabel(QStringLiteral("Indirizzo posta destinatario")));
    seleziona->addRow(Edit1);
    seleziona->addRow(CheckBox3);
    GroupBox1 = ui::Group(QStringLiteral(" Seleziona "), seleziona);
    GroupBox1->hide();
    auto *email = new QVBoxLayout;
    email->addWidget(CheckBox2);
    email->addWidget(GroupBox1);
    email->addStretch();
    TabSheet3 = ui::AddPage(PageControl1, QStringLiteral("E-Mail"), email);

    Edit2 = new QLineEdit;
    auto *note = new QVBoxLayout;
    note->addWidget(new QLabel(QStringLiteral("Annotazioni")));
    note->addWidget(Edit2);
    note->addStretch();
    TabSheet4 = ui::AddPage(PageControl1, QStringLiteral("Note     "), note);

    BitBtn1 = new QPushButton(QStringLiteral("&OK"));
    BitBtn1->setDefault(true);
    BitBtn3 = new QPushButton(QStringLiteral("&Annulla"));
    BitBtn2 = new QPushButton(QStringLiteral("Ante&prima"));
    BitBtn2->setAutoDefault(false);
    BitBtn3->setAutoDefault(false);
    ui::SetCancelButton(this, BitBtn3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn3, BitBtn2}));
    PageControl1->setCurrentWidget(TabSheet1);

    connect(BitBtn1, &QPushButton::clicked, this, &TQRDialog::OkClicked);
    connect(BitBtn2, &QPushButton::clicked, this, &TQRDialog::PreviewClicked);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before FormCreate fills the list, so choosing the initial printer there already
    // updates Label7.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TQRDialog::PrinterChanged);
    connect(CheckBox1, &QCheckBox::toggled, this, &TQRDialog::IntranetClicked);
    connect(CheckBox2, &QCheckBox::toggled, this, &TQRDialog::EmailClicked);
    // The signal is clicked, not toggled, so setChecked from code loads nothing; EmailClicked
    // relies on this and calls LoadRecipients itself, once.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { LoadRecipients(true); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { LoadRecipients(false); });
    connect(DBLookupComboBox1, &printing::LookupBox::Picked, this, &TQRDialog::RecipientPicked);
    // A hand-typed address is never overwritten by the list.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { DBLookupComboBox1->SetKeyValue(QVariant()); });
}

void TQRDialog::FormCreate()
{
    DestinatarioPosta.clear();
    CodiceArticoloSegnalazioni = 0;
    for (int i = 0; i < int(Alimentazioni.size()); ++i)
        Alimentazioni[size_t(i)] = rep::BinAt(i);

    ComboBox1->addItems(rep::PrinterNames());
    // The target chosen with "&Stampante..." in the main window.
    const int current = rep::PrinterIndexOf(app::CurrentSession().Printer());
    // A negative index means the session's printer is not in the list; the default printer is
    // selected instead.
    ComboBox1->setCurrentIndex(current >= 0 ? current : rep::DefaultPrinterIndex());

    CheckBox1->setVisible(app::SettingYes("GestioneAffiliati"));

    ComboBox2->addItems(rep::BinNames());
    const db::Field &bin = Dati->Preferiti->FieldByName(QStringLiteral("Alimentazione"));
    // A null bin counts as position 0. A stored position outside the list, such as 5 with four
    // bins, selects nothing: ChosenPrintOptions then uses Auto and StoreBin leaves the stored
    // value alone.
    const int stored = bin.IsNull() ? 0 : bin.AsInteger();
    ComboBox2->setCurrentIndex(stored >= 0 && stored < ComboBox2->count() ? stored : -1);

    SetTabVisible(TabSheet4, false);

    Query4 = new db::Query(Dati->Database2, this);
    Query4->SetSQL(QStringList{QStringLiteral("select nominativo,estremi from clienti"),
                               QStringLiteral("where estremi like '%@%'"),
                               QStringLiteral("order by nominativo")});
    DBLookupComboBox1->SetList(Query4, QStringLiteral("NOMINATIVO"), QStringLiteral("NOMINATIVO"));
    Table10 = new db::Table(Dati->Database3, QStringLiteral("cmr"), this);
}

printing::BufferDocumento &TQRDialog::Buffer()
{
    // Made once and kept, so every caller works on the same buffer; HasBuffer tells whether that
    // has happened without creating it.
    if (m_buffer == nullptr) {
        const printing::ContestoDocumento &contesto = *this;
        m_buffer = new printing::BufferDocumento(Dati->Database3, Dati->Database2, contesto, this);
    }
    return *m_buffer;
}

void TQRDialog::SetTabVisible(QWidget *sheet, bool visible)
{
    PageControl1->setTabVisible(PageControl1->indexOf(sheet), visible);
}

bool TQRDialog::TabVisible(QWidget *sheet) const
{
    return PageControl1->isTabVisible(PageControl1->indexOf(sheet));
}

void TQRDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once: the window shows again when a preview gives it back.
    if (m_formShown) return;
    m_formShown = true;
    // Prepara sets m_prepared before doing anything else, so a report the caller has already
    // prepared is not opened a second time here.
    if (!m_prepared && !Prepara()) {
        // No report: the window goes at once, and its caller's windows come back.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    PrinterChanged();
    // NotesRefused asks for notes only while this tab is the current one, so bringing it to the
    // front is what makes the check apply.
    if (TabVisible(TabSheet4)) {
        PageControl1->setCurrentWidget(TabSheet4);
        Edit2->setFocus();
    }
    // The deposit receipt prints once the modal loop runs: closing the window while it is being
    // shown would leave the loop waiting.
    if (m_stampaSubito) QMetaObject::invokeMethod(this, &TQRDialog::OkClicked, Qt::QueuedConnection);
}

bool TQRDialog::Prepara()
{
    // Set before Inizializzazione, which reads it to decide whether a deposit receipt prints at
    // once or waits for the window.
    m_prepared = true;
    SetTabVisible(TabSheet3, true);
    try {
        Inizializzazione();
    } catch (const std::exception &error) {
        ui::ShowError(error);
        return false;
    }
    return true;
}

void TQRDialog::Inizializzazione()
{
    {
        // The inner block ends the busy cursor before a deposit receipt goes on to print. The
        // texts must be assigned before ApriReport, since Contesto copies them into the context
        // given to the opener.
        ui::BusyCursor busy;
        const printing::PageTexts texts = printing::PageTextsOf(*Dati->Puntatori);
        TestoTestata = texts.testata;
        TestoCoda = texts.coda;
        ApriReport();
    }
    // The deposit receipt prints without waiting for the user unless it is to be previewed.
    if (m_job.IsEmpty() || CodiceReport != 89 || app::SettingYes("AnteprimaAcconti")) return;
    // Under Prepara the print is only noted, and showEvent queues it through OkClicked, which
    // shows errors. Called directly, on a dialog that may never be shown, it prints at once and
    // errors reach the caller.
    if (m_prepared)
        m_stampaSubito = true;
    else
        BitBtn1Click();
}

app::ReportContext TQRDialog::Contesto()
{
    // The controls are read at the moment of the call. Copies or a printer changed later do not
    // reach this context; the output routines read those controls again.
    app::ReportContext context;
    context.owner = this;
    context.codiceReport = CodiceReport;
    context.headerText = TestoTestata;
    context.footerText = TestoCoda;
    context.recipient = DestinatarioPosta;
    context.copies = SpinEdit1->value();
    context.printer = ComboBox1->currentText();
    context.copyRows = Table10;
    context.codicePromozione = CodicePromozione;
    context.seriePrimaDocumento = SeriePrimaDocumento;
    context.codiceArticoloSegnalazioni = CodiceArticoloSegnalazioni;
    context.riferimento = Riferimento;
    return context;
}

void TQRDialog::ApriReport()
{
    m_job = app::OpenReport(CodiceReport, Contesto());
    QStringList description = m_job.description;
    // The job's own description wins over the report's. Lines that are absent leave the labels
    // alone: with a single line, Label2 keeps "Note Aggiuntive".
    if (description.isEmpty() && m_job.report != nullptr) description = m_job.report->Description();
    if (description.size() > 0) Label1->setText(description[0]);
    if (description.size() > 1) Label2->setText(description[1]);
    // A direct job runs a function and has no pages to preview; OutputByCode also turns a preview
    // of it away.
    if (m_job.direct) BitBtn2->setEnabled(false);
}

QString TQRDialog::ImpostaPagina(const QString &column) const
{
    return printing::ImpostaPagina(app::Setting(column), printing::HeadingOf(*Dati->Puntatori));
}

bool TQRDialog::NotesRefused()
{
    // Notes are demanded only when their tab is visible and current; from another tab an empty
    // Edit2 passes.
    if (PageControl1->currentWidget() != TabSheet4 || !TabVisible(TabSheet4) || !Edit2->text().isEmpty())
        return false;
    ui::MessageDlg(QStringLiteral("Inserire annotazioni documento"), ui::DialogType::Error, ui::mbOk);
    return true;
}

void TQRDialog::BitBtn1Click()
{
    if (CheckBox2->isChecked() && !printing::IsValidAddress(Edit1->text())) {
        ui::MessageDlg(QStringLiteral("Indirizzo di posta non valido!"), ui::DialogType::Error, ui::mbOk);
        return;
    }
    if (NotesRefused()) return;
    // If the output throws, accept is not reached and the dialog stays open for another try. A
    // plain false result still closes it, and m_stampata then tells the caller that nothing went
    // out.
    m_stampata = OutputByCode(false);
    accept();
    // The marks of a print follow the print: a mark that cannot be written is told, while what
    // was printed stays printed.
    if (m_stampata && m_job.printed) m_job.printed();
}

void TQRDialog::BitBtn2Click()
{
    if (NotesRefused()) return;
    // Lasts until the end of the method, also when the preview throws. The window coming back
    // raises a second showEvent, which m_formShown stops from preparing the report again.
    ui::Minimised minimised(this);
    OutputByCode(true);
}

bool TQRDialog::OutputByCode(bool preview)
{
    // The order of the tests sets the priority: direct, composite, report with copies, plain
    // report. A job holding both report and copies must be caught before the last test, or its
    // copies would be ignored.
    if (m_job.direct) {
        if (preview) return false;
        m_job.direct();
        return true;
    }
    if (m_job.composite != nullptr) return Output2(*m_job.composite, preview);
    if (m_job.report != nullptr && m_job.copies != nullptr) {
        if (!preview) return Output3(*m_job.report, *m_job.copies);
        // Output4 only previews and returns nothing; false records that no output was made.
        Output4(*m_job.report, *m_job.copies);
        return false;
    }
    if (m_job.report != nullptr) return Output(*m_job.report, preview);
    // A code without a report form of its own (tools and tests) has nothing to send.
    return true;
}

rep::PrintOptions TQRDialog::ChosenPrintOptions() const
{
    // The position in ComboBox2 is also the index into Alimentazioni, which has 14 entries.
    // Position 13 takes the last one, while 14 or -1 (no selection) falls back to Auto.
    const int bin = ComboBox2->currentIndex();
    return {ComboBox1->currentIndex(), SpinEdit1->value(),
            bin >= 0 && bin < int(Alimentazioni.size()) ? Alimentazioni[size_t(bin)] : rep::Bin::Auto,
            TitoloStampa, ComboBox1->currentText()};
}

void TQRDialog::TakeRecipientFromBox()
{
    // NextDestinatario needs the old m_fromBox, so that is updated last. With the box ticked for
    // X, both fields become "X#C#"; at the next output with the box unticked they match and both
    // are emptied. A target set by a caller meets an empty m_fromBox and stays.
    const bool ticked = CheckBox2->isChecked();
    DestinatarioPosta =
        printing::NextDestinatario(DestinatarioPosta, m_fromBox, ticked,
                                   printing::DestinatarioOf(Edit1->text(), RadioButton1->isChecked()));
    m_fromBox = ticked ? DestinatarioPosta : QString();
}

bool TQRDialog::Output(rep::Report &report, bool preview)
{
    TakeRecipientFromBox();
    ui::BusyCursor busy;
    // One prepared report serves every destination below, so the outbox file, the upload file and
    // the print have the same pages.
    const rep::PreparedReport prepared = rep::Prepare(report);
    if (preview) {
        // The preview waits for the user, so the normal cursor must be back before it opens.
        busy.Restore();
        rep::ShowPreview(prepared, nullptr,
                         Dati->Preferiti->FieldByName(QStringLiteral("MenuDx")).AsBoolean(),
                         ChosenPrintOptions());
        return false;
    }
    bool uscito = false;
    const printing::ExportKind kind = printing::ExportKindOf(app::Setting("TipoMessaggio"));
    // Tests the target rather than CheckBox2, so a target set by a caller is exported even when
    // the box was never ticked.
    if (!DestinatarioPosta.isEmpty()) {
        printing::ExportAs(
            prepared, kind,
            printing::OutboxFile(app::Setting("PathSMTP"), DestinatarioPosta, Label1->text(), kind));
        // The busy cursor is lifted only while the message waits for an answer, because an upload
        // or a print may still follow.
        ui::SuspendBusyCursor normal;
        ui::MessageDlg(QStringLiteral("Messaggio nella cartella Posta in uscita."),
                       ui::DialogType::Information, ui::mbOk);
        uscito = true;
    }
    if (CheckBox1->isChecked()) {
        printing::ExportAs(
            prepared, kind,
            printing::UploadFile(app::Setting("GruppoUpload"), report.Title(), Label1->text(), kind));
        uscito = true;
    }
    // Ticking the e-mail box also ticks CheckBox3, so an e-mail goes out without paper unless the
    // user unticks it. The intranet choice always replaces the print.
    if (!CheckBox3->isChecked() && !CheckBox1->isChecked()) {
        if (Stampante(prepared, ChosenPrintOptions())) uscito = true;
        // The bin is remembered even when Stampante returns false; only an exception skips this.
        StoreBin();
    }
    return uscito;
}

void TQRDialog::StoreBin()
{
    const int bin = ComboBox2->currentIndex();
    // With no bin selected the stored preference is kept. What is stored is the list position,
    // which FormCreate checks against the list when it reads it back.
    if (bin < 0) return;
    db::Table &profile = *Dati->Preferiti;
    profile.Edit();
    profile.FieldByName(QStringLiteral("Alimentazione")).SetAsInteger(bin);
    profile.Post();
}

bool TQRDialog::Output2(rep::CompositeReport &composite, bool preview)
{
    ui::BusyCursor busy;
    const rep::PreparedReport prepared = rep::Prepare(composite);
    // A composite ignores the bin chosen in ComboBox2 and uses Auto, so StoreBin is not called
    // either. The e-mail and intranet choices have no effect on this path.
    const rep::PrintOptions options{ComboBox1->currentIndex(), SpinEdit1->value(), rep::Bin::Auto,
                                    TitoloStampa, ComboBox1->currentText()};
    if (preview) {
        busy.Restore();
        // Only a composite marked previewAsSingle follows the user's MenuDx preference; for the
        // others the value is false whatever the preference says.
        const bool thumbnails =
            m_job.previewAsSingle && Dati->Preferiti->FieldByName(QStringLiteral("MenuDx")).AsBoolean();
        rep::ShowPreview(prepared, nullptr, thumbnails, options);
        return false;
    }
    return Stampante(prepared, options);
}

bool TQRDialog::Output3(rep::Report &report, db::Dataset &copies)
{
    ui::BusyCursor busy;
    // Declared outside the block so that the pages outlive the dataset, which is closed before
    // printing starts. Inside, rows is destroyed before open, so the source never outlives the
    // open dataset.
    rep::PreparedReport prepared;
    {
        OpenFor open(copies);
        rep::DatasetSource rows(copies);
        prepared = rep::PrepareRuns(report, rows, {});
    }
    // Without copy rows there may be no pages; the printer is then not called and the result is
    // false.
    return prepared.PageCount() > 0 && Stampante(prepared, ChosenPrintOptions());
}

void TQRDialog::Output4(rep::Report &report, db::Dataset &copies)
{
    ui::BusyCursor busy;
    // Unlike in Output3, the dataset stays open until the preview returns. The report is prepared
    // once here, not once per row.
    OpenFor open(copies);
    const rep::PreparedReport prepared = rep::Prepare(report);
    busy.Restore();
    rep::ShowPreview(prepared, nullptr, Dati->Preferiti->FieldByName(QStringLiteral("MenuDx")).AsBoolean(),
                     ChosenPrintOptions());
}

void TQRDialog::PrinterChanged()
{
    Label7->setText(QStringLiteral("Stampante: ") + ComboBox1->currentText());
}

void TQRDialog::IntranetClicked(bool checked)
{
    // Unticks the other choice only when this one is ticked. The change re-enters EmailClicked
    // with false, which does not touch CheckBox1, so the two handlers cannot loop.
    if (checked) CheckBox2->setChecked(false);
}

void TQRDialog::EmailClicked(bool checked)
{
    if (checked) CheckBox1->setChecked(false);
    CheckBox3->setChecked(checked);
    // The height must be taken before the box appears and enlarges the window. If 300 grows to
    // 380, unticking returns to 300, or to the minimum height if that is larger.
    if (checked && !GroupBox1->isVisible()) m_heightWithoutEmail = height();
    GroupBox1->setVisible(checked);
    if (!checked && m_heightWithoutEmail > 0) {
        // The layout only grows the window for the recipient's box: give the room back.
        layout()->activate();
        // The layout was activated first so that the minimum height no longer counts the hidden
        // box.
        resize(width(), std::max(m_heightWithoutEmail, minimumSizeHint().height()));
        m_heightWithoutEmail = 0;
    }
    Edit1->clear();
    if (checked) {
        // Each ticking starts again from customers with an empty address.
        RadioButton1->setChecked(true);
        LoadRecipients(true);
    }
}

void TQRDialog::LoadRecipients(bool clienti)
{
    // The query is closed before its text changes, and the old key is cleared so that a customer
    // is not left selected in a list of suppliers.
    Query4->Close();
    Query4->SetSQLLine(0, clienti ? QStringLiteral("select nominativo,estremi from clienti")
                                  : QStringLiteral("select nominativo,postaelettronica from fornitori"));
    Query4->SetSQLLine(1, clienti ? QStringLiteral("where estremi like '%@%'")
                                  : QStringLiteral("where postaelettronica like '%@%'"));
    DBLookupComboBox1->SetKeyValue(QVariant());
    Query4->Open();
    DBLookupComboBox1->setFocus();
}

void TQRDialog::RecipientPicked()
{
    // The column must belong to the SQL that LoadRecipients last installed, so the radio buttons
    // and the query have to change together. setText does not emit textEdited, so the picked entry
    // stays selected.
    Edit1->setText(Query4
                       ->FieldByName(RadioButton1->isChecked() ? QStringLiteral("Estremi")
                                                               : QStringLiteral("PostaElettronica"))
                       .AsString());
}

void TQRDialog::OkClicked()
{
    // Reset first, so a successful retry clears an earlier failure. Errors are caught here because
    // exceptions must not escape into Qt's event loop. One thrown by m_job.printed arrives after
    // the dialog was accepted, so StampaFallita and Stampata can then both be true.
    m_stampaFallita = false;
    try {
        BitBtn1Click();
    } catch (const std::exception &error) {
        m_stampaFallita = true;
        ui::ShowError(error);
    }
}

void TQRDialog::PreviewClicked()
{
    // A failed preview is shown to the user but leaves m_stampaFallita alone, which concerns "&OK"
    // only.
    try {
        BitBtn2Click();
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}
