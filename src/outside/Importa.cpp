/*
 * Runs the article update dialog: the user picks a source file and a track, the options are
 * checked, and the matching import routine runs while the counters follow it. The constructor
 * builds the widgets, connects them and loads currencies and promotions; the first show then
 * selects the default track. Button3Click gathers the fields into one options structure and passes
 * it on with two callbacks, for progress and for choosing a supplier, so the import routines need
 * not know the widgets. The group's track is translated to the exchange routine and followed by
 * the Ean track when a code file lies beside the table.
 */
#include "outside/Importa.h"

#include "exchange/Gruppo.h"

#include "app/Aperture.h"
#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "app/Settings.h"
#include "exchange/Gruppo.h"
#include "masterdata/RClienti.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/NumberFields.h"
#include "platform/ui/WindowPlacement.h"
#include "printing/Periodo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kCompletato = QStringLiteral("Aggiornamento completato.");
const QString kCodiceArticolo = QStringLiteral("Codice articolo");
// These texts are keys as well as captions: they are compared with the IMPORTADEFAULT setting,
// when options are shown or hidden, and when the import routine is chosen. A changed text must be
// changed in all those places. The first one is the fallback.
const QStringList kTracciati{QStringLiteral("Standard"), QStringLiteral("Gruppo"), QStringLiteral("Ean"),
                             QStringLiteral("Metel 1.0"), QStringLiteral("Metel 2.0")};

// Returns the value label, which the caller keeps for updating; the caption is left to the layout.
QLabel *Contatore(QGridLayout *griglia, int riga, const QString &didascalia, const QString &valore)
{
    auto *label = new QLabel(valore);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    griglia->addWidget(new QLabel(didascalia), riga, 0);
    griglia->addWidget(label, riga, 1);
    return label;
}

} // namespace

// Creates the widgets the rest of the class uses through member pointers, so it must run before
// any connect and before FormCreate. Most are made without a parent and get one when their layout
// is installed on a page.
void TFImporta::BuildUi()
{
    setWindowTitle(QStringLiteral("Aggiornamento Database Articoli"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(544, 338);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);

    // "Aggiornamento"
    auto *sorgente = new QHBoxLayout;
    Edit1 = new QLineEdit;
    // The path cannot be typed: it comes only from the file dialog, so the state of "&Inizia" can
    // follow that choice.
    Edit1->setEnabled(false);
    Edit1->setLayoutDirection(Qt::RightToLeft);
    SpeedButton1 = new QPushButton(QStringLiteral("&Sfoglia..."));
    SpeedButton1->setFlat(true);
    SpeedButton1->setAutoDefault(false);
    sorgente->addWidget(Edit1, 1);
    sorgente->addWidget(SpeedButton1);
    GroupBox1 = ui::Group(QStringLiteral(" File Sorgente "), sorgente);
    auto *griglia = new QGridLayout;
    Label16 = Contatore(griglia, 0, QStringLiteral("Record analizzati"), QStringLiteral("0"));
    Label17 = Contatore(griglia, 1, QStringLiteral("Articoli nuovi"), QStringLiteral("0"));
    Label18 = Contatore(griglia, 2, QStringLiteral("% Variazione acquisto"), QStringLiteral("0,00"));
    Label3 = Contatore(griglia, 3, QStringLiteral("Referenze aggiornate"), QStringLiteral("0"));
    Label5 = new QLabel;
    QPalette palette = Label5->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 0, 0));
    Label5->setPalette(palette);
    QFont grande = Label5->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.5);
    grande.setBold(true);
    Label5->setFont(grande);
    griglia->addWidget(Label5, 4, 0, 1, 2);
    Gauge1 = new QProgressBar;
    griglia->addWidget(Gauge1, 5, 0, 1, 2);
    Label20 = new QLabel(kCodiceArticolo);
    griglia->addWidget(Label20, 6, 0, 1, 2);
    auto *aggiornamento = new QVBoxLayout;
    aggiornamento->addWidget(GroupBox1);
    aggiornamento->addWidget(ui::Group(QStringLiteral(" Risultati aggiornamento "), griglia));
    aggiornamento->addStretch();
    PaginaAggiornamento = ui::AddPage(PageControl1, QStringLiteral("Aggiornamento"), aggiornamento);

    // "Impostazioni"
    auto *form = new QFormLayout;
    ComboBox1 = new QComboBox;
    ComboBox1->addItems(kTracciati);
    ui::AddLabelled(form, QStringLiteral("Tipo tracciato"), ComboBox1);
    DBLookupComboBox1 = new QComboBox;
    ui::AddLabelled(form, QStringLiteral("Divisa"), DBLookupComboBox1);
    DBLookupComboBox2 = new QComboBox;
    DBLookupComboBox2->installEventFilter(this);
    // The field goes into the list together with its label; otherwise the label would stay behind
    // when the track hides the field.
    m_opzioniGruppo << DBLookupComboBox2
                    << ui::AddLabelled(form, QStringLiteral("Promozione Vendita"), DBLookupComboBox2);
    Edit2 = new QLineEdit(QStringLiteral("0"));
    Edit2->installEventFilter(this);
    m_opzioniGruppo << Edit2 << ui::AddLabelled(form, QStringLiteral("Listino (0=default)"), Edit2);
    // The group's prices go into this list, which may be the company's next one.
    app::CampoListino(Edit2, app::kListinoOZeroONuovo);
    CheckBox2 =
        new QCheckBox(QStringLiteral("Specifica, in caso di offerta fornitore, una data di fine validità"));
    MaskEdit1 = new QLineEdit;
    // With a mask, an unfilled field still returns its slashes from text(), so an isEmpty test
    // would not detect it; ParseDate judges the date when the import starts.
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    MaskEdit1->setEnabled(false);
    auto *offerta = new QHBoxLayout;
    offerta->addWidget(CheckBox2, 1);
    offerta->addWidget(MaskEdit1);
    form->addRow(offerta);
    MaskEdit2 = new QLineEdit(QStringLiteral("0,00"));
    MaskEdit3 = new QLineEdit(QStringLiteral("0,00"));
    QLabel *tecnico = ui::AddLabelled(form, QStringLiteral("Ricarica % Tecnico"), MaskEdit2);
    QLabel *pubblico = ui::AddLabelled(form, QStringLiteral("Ricarica % Pubblico"), MaskEdit3);
    for (QLineEdit *ricarica : {MaskEdit2, MaskEdit3}) {
        // A markup is typed as every number is: the keypad's decimal key gives the comma, and a
        // dot that is no thousands separator is refused, never dropped.
        ui::NumberField(ricarica, NumberLimits::Decimal());
        // Lets the dialog rewrite the markup in its two-decimal form when the field loses the
        // focus.
        ricarica->installEventFilter(this);
    }
    CheckBox1 =
        new QCheckBox(QStringLiteral("Registra data ultima variazione listino in anagrafica Fornitori"));
    CheckBox1->setChecked(true);
    form->addRow(CheckBox1);
    m_opzioniStandard << CheckBox1 << CheckBox2 << MaskEdit1 << tecnico << MaskEdit2 << pubblico << MaskEdit3;
    PaginaImpostazioni = ui::AddPage(PageControl1, QStringLiteral("Impostazioni"), new QVBoxLayout);
    PaginaImpostazioni->layout()->addWidget(ui::Group(QStringLiteral(" Operatività "), form));
    // The cast relies on the page keeping the QVBoxLayout handed to AddPage above; another layout
    // type there would make it invalid.
    static_cast<QVBoxLayout *>(PaginaImpostazioni->layout())->addStretch();

    Button2 = new QPushButton(QStringLiteral("&Esci"));
    Button3 = new QPushButton(QStringLiteral("&Inizia"));
    Button3->setDefault(true);
    // Enabled only once a file has been chosen.
    Button3->setEnabled(false);
    layout->addLayout(ui::ButtonRow({Button2, Button3}));
    ui::SetCancelButton(this, Button2);
}

// The order matters: the connects need the widgets, and FormCreate fills combo boxes that BuildUi
// has created.
TFImporta::TFImporta(QWidget *owner) : QDialog(owner)
{
    ui::CentredOnScreen(*this);
    BuildUi();
    // activated also fires when the user picks the current entry again, currentIndexChanged also
    // when code changes the index. A user's change may call the slot twice, which gives the same
    // result, as it only sets visibility and the title.
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &TFImporta::ComboBox1Click);
    connect(ComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this, &TFImporta::ComboBox1Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFImporta::TitoloSorgente);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFImporta::SpeedButton1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TFImporta::CheckBox2Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TFImporta::Button3Click);
    FormCreate();
}

// Loads what does not depend on the first show: the two price list numbers and the entries of the
// currency and promotion boxes.
void TFImporta::FormCreate()
{
    bool ok = false;
    // A blank or non-numeric setting clears ok and falls back to list 1 here and 2 below; a
    // setting of "0" is a valid number and stays 0.
    ListinoPubblico = app::Setting(QStringLiteral("LISTINOPUBBLICO")).toInt(&ok);
    if (!ok) ListinoPubblico = 1;
    ListinoTecnico = app::Setting(QStringLiteral("LISTINOTECNICO")).toInt(&ok);
    if (!ok) ListinoTecnico = 2;
    QSqlQuery divise =
        Dati->Database2->Run(QStringLiteral("SELECT DIV, DESCRIZIONE FROM DIVISE ORDER BY DESCRIZIONE"));
    // The description is shown and the code kept as item data, which is what the import reads.
    while (db::Avanti(divise))
        DBLookupComboBox1->addItem(divise.value(1).toString(), divise.value(0).toString());
    // A currency not in the table gives -1: the box then shows no selection and the import gets an
    // empty currency.
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(app::Setting(QStringLiteral("DIVISA"))));
    // The blank first entry carries 0, no promotion. The Delete key in the box returns to index 0,
    // so this entry must stay first.
    DBLookupComboBox2->addItem(QString(), 0);
    QSqlQuery promozioni =
        Dati->Database2->Run(QStringLiteral("SELECT COD_PER, PROMOZIONE FROM CALENDARI ORDER BY PROMOZIONE"));
    while (db::Avanti(promozioni))
        DBLookupComboBox2->addItem(promozioni.value(1).toString(), promozioni.value(0).toInt());
    DBLookupComboBox2->setCurrentIndex(0);
    Label5->clear();
}

// A dialog can receive several show events; the flag keeps a later one from resetting the track
// and page the user has chosen.
void TFImporta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrata) return;
    m_mostrata = true;
    FormShow();
}

void TFImporta::FormShow()
{
    // An unknown or unset default gives -1, "Ean" gives 2.
    const int scelto = int(kTracciati.indexOf(app::Setting(QStringLiteral("IMPORTADEFAULT"))));
    const auto *modello = qobject_cast<QStandardItemModel *>(ComboBox1->model());
    // Both -1 and 0 end on the first entry anyway, so only later ones are tested for being
    // enabled. With another model type there is no item to ask, and the entry counts as available.
    const bool disponibile = scelto > 0 && (modello == nullptr || modello->item(scelto)->isEnabled());
    ComboBox1->setCurrentIndex(disponibile ? scelto : 0);
    TitoloSorgente();
    // Called directly because the box already stood on index 0 before the signals were connected:
    // choosing 0 again emits no currentIndexChanged, and the options of all tracks would stay
    // visible.
    ComboBox1Click();
    PageControl1->setCurrentWidget(PaginaAggiornamento);
    // The form opens on its first field ("&Sfoglia..."), not on its tab bar.
    ui::FocusFirstField(PageControl1);
}

void TFImporta::TitoloSorgente()
{
    GroupBox1->setTitle(QStringLiteral(" File Sorgente ") + ComboBox1->currentText() + QLatin1Char(' '));
}

// "Ean" and the Metel tracks match neither list, so only the track and the currency remain visible
// for them.
void TFImporta::ComboBox1Click()
{
    const QString tracciato = ComboBox1->currentText();
    // A hidden option keeps its value, and the tracks still read it.
    for (QWidget *w : m_opzioniStandard)
        w->setVisible(tracciato == QLatin1String("Standard"));
    for (QWidget *w : m_opzioniGruppo)
        w->setVisible(tracciato == QLatin1String("Gruppo"));
    TitoloSorgente();
}

// Clears the previous choice before asking, so cancelling leaves no file and "&Inizia" disabled.
// Choosing a file is also what enables that button again after a completed run.
void TFImporta::SpeedButton1Click()
{
    Edit1->clear();
    Label20->setText(kCodiceArticolo);
    Label16->setText(QStringLiteral("0"));
    Label17->setText(QStringLiteral("0"));
    Label18->setText(QStringLiteral("0,00"));
    Gauge1->setValue(Gauge1->minimum());
    QString percorso;
    const bool scelto = ui::OpenFileName(
        QStringLiteral("Apri"), QStringLiteral("Tutti i files (*.*);;File DBase (*.dbf *.DBF)"), percorso);
    Edit1->setText(scelto ? percorso : QString());
    Button3->setEnabled(scelto && !percorso.isEmpty());
}

// Bound to clicked, so only the user's action triggers it. Ticking proposes today's date and
// clears CheckBox1, which the user may tick again; unticking disables the date but keeps its text.
void TFImporta::CheckBox2Click()
{
    MaskEdit1->setEnabled(CheckBox2->isChecked());
    if (!CheckBox2->isChecked()) return;
    CheckBox1->setChecked(false);
    MaskEdit1->setText(FormatDate(QDate::currentDate()));
    printing::EntraInData(MaskEdit1);
}

// On success the field is rewritten with two decimals, so 12,5 becomes 12,50, and an empty field
// becomes 0,00. A refused text stays as typed and valore is not touched. mostra is false on
// leaving the field and true when the import is about to start.
bool TFImporta::LeggiRicarica(QLineEdit *campo, double &valore, bool mostra)
{
    // The limits attached to the field by NumberField are used, so typing and reading follow one
    // rule; the decimal limits are the fallback.
    const TypedNumber letto =
        ReadTypedNumber(campo->text(), ui::NumberFieldLimits(*campo).value_or(NumberLimits::Decimal()),
                        ui::CaptionOf(*campo));
    if (letto.Refused()) {
        // Leaving the field has shown the refusal already (the field's rule).
        if (mostra) {
            ui::MessageDlg(letto.refusal, ui::DialogType::Warning, ui::mbOk);
            TornaAlCampo(campo);
        }
        return false;
    }
    valore = letto.empty ? 0.0 : letto.value;
    campo->setText(FormatFloat(QStringLiteral("##0.00"), valore));
    return true;
}

// An empty field counts as 0, the default list. On refusal listino keeps its previous value, so
// callers must check the result.
bool TFImporta::LeggiListino(int &listino, bool mostra)
{
    const TypedNumber letto =
        ReadTypedNumber(Edit2->text(), app::LimitiListino(app::kListinoOZeroONuovo), ui::CaptionOf(*Edit2));
    if (letto.Refused()) {
        if (mostra) {
            ui::MessageDlg(letto.refusal, ui::DialogType::Warning, ui::mbOk);
            TornaAlCampo(Edit2);
        }
        return false;
    }
    listino = letto.empty ? 0 : static_cast<int>(letto.value);
    return true;
}

// The page is switched first, because a field on a hidden page is not visible. If it is still
// invisible, the current track hides it, and the focus is left alone.
void TFImporta::TornaAlCampo(QLineEdit *campo)
{
    PageControl1->setCurrentWidget(PaginaImpostazioni);
    if (!campo->isVisible()) return;
    campo->setFocus(Qt::OtherFocusReason);
    campo->selectAll();
}

void TFImporta::Edit2Exit()
{
    // A list the rule refused stays as typed, for the user to correct.
    int listino = 0;
    // An emptied field comes back as 0, and 007 as 7.
    if (LeggiListino(listino, false)) Edit2->setText(QString::number(listino));
}

// The focus events are passed on after the field is tidied, since the line edit still needs them.
// The Delete key is consumed here. The number read on leaving a markup field is discarded: only
// the rewriting of its text is wanted.
bool TFImporta::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        double valore = 0;
        if (watched == MaskEdit2 || watched == MaskEdit3)
            LeggiRicarica(static_cast<QLineEdit *>(watched), valore, false);
        else if (watched == Edit2)
            Edit2Exit();
    } else if (watched == DBLookupComboBox2 && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        DBLookupComboBox2->setCurrentIndex(0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Called by the running import through the progress callback.
void TFImporta::Mostra(const outside::Avanzamento &stato)
{
    Label16->setText(QString::number(stato.analizzati));
    Label17->setText(QString::number(stato.nuovi));
    Label18->setText(FormatFloat(QStringLiteral("####0.00"), stato.variazione));
    Label3->setText(QString::number(stato.referenze));
    Label5->setText(stato.fornitore);
    // A maximum of 0 would turn the bar into a busy indicator, and QProgressBar ignores a value
    // beyond its maximum. With massimo 0 and posizione 5 the bar gets maximum 1 and value 1.
    Gauge1->setMaximum(qMax(1, stato.massimo));
    Gauge1->setValue(qMin(stato.posizione, Gauge1->maximum()));
    Label20->setText(stato.codice);
    // Repainting after every row would cost more than the row.
    if (!m_ridisegno.isValid() || m_ridisegno.elapsed() > 100) {
        // The import runs in the interface thread, so the window repaints only here. Keys and
        // clicks are held back, which prevents a second start or a close in the middle of the run;
        // they are delivered afterwards.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_ridisegno.start();
    }
}

// Nothing is imported until all checks pass. The markups are checked for every track, the list
// number only for "Gruppo", and the end date whenever the offer box is ticked, even if the track
// hides it.
void TFImporta::Button3Click()
{
    outside::OpzioniImporta opzioni;
    opzioni.percorso = Edit1->text();
    opzioni.tracciato = ComboBox1->currentText();
    opzioni.divisa = DBLookupComboBox1->currentData().toString();
    opzioni.ultimaVariazione = CheckBox1->isChecked();
    opzioni.offerta = CheckBox2->isChecked();
    // Nothing starts on a value the user must correct first, wherever the focus was when the
    // page was changed: a hidden option is still read by the tracks.
    if (!LeggiRicarica(MaskEdit2, opzioni.ricaricaTecnico, true) ||
        !LeggiRicarica(MaskEdit3, opzioni.ricaricaPubblico, true))
        return;
    // The number is kept in the member because FormatoGruppo takes it from there and not from the
    // options.
    if (opzioni.tracciato == QLatin1String("Gruppo") && !LeggiListino(m_listino, true)) return;
    PageControl1->setCurrentWidget(PaginaAggiornamento);
    if (opzioni.offerta) {
        opzioni.fineOfferta = ParseDate(MaskEdit1->text());
        if (!opzioni.fineOfferta.isValid()) {
            ui::MessageDlg(QStringLiteral("'%1' non è una data valida").arg(MaskEdit1->text()),
                           ui::DialogType::Error, ui::mbOk);
            return;
        }
    }
    outside::Interazione interazione;
    interazione.avanzamento = [this](const outside::Avanzamento &stato) { Mostra(stato); };
    // Lets an import ask for a supplier midway: the search opens modally over this dialog, and the
    // chosen code is read before the search form is destroyed.
    interazione.scegliFornitore = [this] {
        ui::BusyCursor attesa;
        TRClienti ricerca(this);
        ricerca.Archivio = QStringLiteral("Fornitori");
        ui::ShowModal(&ricerca);
        return ricerca.CodCliScelto;
    };
    // The starting value also covers a track text that matches none of the branches: it ends like
    // an interrupted run.
    outside::Esito esito = outside::Esito::Interrotto;
    try {
        // Ends with the try block, so the normal cursor is back before an error is shown.
        ui::BusyCursor attesa;
        const QString tracciato = opzioni.tracciato;
        if (tracciato == QLatin1String("Standard"))
            esito = outside::FormatoGbc(opzioni, interazione);
        else if (tracciato == QLatin1String("Ean"))
            esito = outside::FormatoEan(opzioni, interazione);
        else if (tracciato == QLatin1String("Gruppo"))
            esito = FormatoGruppo(opzioni, interazione);
        else if (tracciato == QLatin1String("Metel 1.0"))
            esito = outside::FormatoMetel(1, opzioni, interazione);
        else if (tracciato == QLatin1String("Metel 2.0"))
            esito = outside::FormatoMetel(2, opzioni, interazione);
    } catch (const std::exception &e) {
        ui::ShowError(e);
        return;
    }
    // After an interrupted run or an error the button stays enabled and the same file can be
    // started again; after a completed one a file must be chosen anew.
    if (esito != outside::Esito::Completato) return;
    Button3->setEnabled(false);
    Label20->setText(kCompletato);
}

// Takes the options by value because the path is replaced for the second step; the caller's copy
// keeps the table's path.
outside::Esito TFImporta::FormatoGruppo(outside::OpzioniImporta opzioni,
                                        const outside::Interazione &interazione)
{
    exchange::ConnessioniGruppo connessioni;
    connessioni.main = Dati->Database2;
    connessioni.system = Dati->Database1;
    // Passed on only while connected; otherwise the routine receives a null pointer.
    connessioni.supporto = Dati->Database4 && Dati->Database4->Connected() ? Dati->Database4 : nullptr;
    connessioni.locale = Dati->Database3;
    exchange::OpzioniCatalogoGruppo gruppo;
    gruppo.percorso = opzioni.percorso;
    gruppo.divisa = opzioni.divisa;
    gruppo.codPer = DBLookupComboBox2->currentData().toInt();
    gruppo.listino = m_listino;
    gruppo.ultimaVariazione = opzioni.ultimaVariazione;
    gruppo.oggi = opzioni.oggi;
    // The exchange routine reports in its own structure, so each report is copied field by field
    // into the one Mostra understands. The test is needed because calling an empty std::function
    // throws.
    const bool completato =
        exchange::FormatoDorvalte(connessioni, gruppo, [&](const exchange::StatoCatalogoGruppo &s) {
            outside::Avanzamento a;
            a.analizzati = s.analizzati;
            a.nuovi = s.nuovi;
            a.referenze = s.referenze;
            a.variazione = s.variazione;
            a.massimo = s.massimo;
            a.posizione = s.posizione;
            a.codice = s.codice;
            a.fornitore = s.fornitore;
            if (interazione.avanzamento) interazione.avanzamento(a);
        });
    // An interrupted catalogue stops here, before the EAN codes are touched.
    if (!completato) return outside::Esito::Interrotto;
    // Then the EAN codes beside the table, through the Ean track.
    opzioni.percorso = outside::FileEanGruppo(gruppo.percorso);
    // A missing code file is no error, as the catalogue itself is complete. When the file exists,
    // the outcome reported is that of the Ean track.
    if (!QFileInfo::exists(opzioni.percorso)) return outside::Esito::Completato;
    return outside::FormatoEan(opzioni, interazione);
}

namespace outside {

// Installs the function that opens the dialog. The form is built anew at each opening, so choices
// from an earlier one do not carry over, and it lives on the stack until the modal call returns.
void RegistraImporta()
{
    app::Aperture::ImportaCatalogo = [](QWidget *owner) {
        ui::BusyCursor attesa;
        TFImporta form(owner);
        ui::ShowModal(&form);
    };
}

} // namespace outside
