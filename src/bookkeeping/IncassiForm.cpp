/*
 * Takes in one collected amount, its date and its split over six means of payment, and hands them
 * on for posting. The constructor empties and opens a local work table; showing the dialog fills
 * its single row with the open amount, all of it on Contanti. From then on the controls, the
 * caption clicks and the leave rule work on that row, so a typed value has to be committed before
 * it is read back. "Continua" posts and checks the row, passes it with the public fields to the
 * bookkeeping function and closes the dialog. ImportoSospeso must be set before showing, since the
 * show event reads it.
 */
#include "bookkeeping/IncassiForm.h"

#include "app/Dati.h"
#include "bookkeeping/Incassi.h"
#include "bookkeeping/ScadenzaPresa.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldRules.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/NumericKeys.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace bookkeeping;

namespace {

// The fields ResetDati sets to zero. Totale and Data are left out, so changing the split leaves
// the amount and the date alone.
const char *const MezziCampi[] = {"Contanti",     "Assegni",       "Bancomat",
                                  "CarteCredito", "Finanziamenti", "UtilizzoBuoni"};

void Colore(QLabel *label, const char *colore)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colore)));
}

} // namespace

void TFIncassi::BuildUi()
{
    setWindowTitle(QStringLiteral("Registrazione Incassi"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto campo = [this](const char *field) { return new ui::DBEdit(Incassi, QLatin1String(field), this); };
    Totale = campo("Totale");
    Contanti = campo("Contanti");
    Assegni = campo("Assegni");
    Bancomat = campo("Bancomat");
    CarteCredito = campo("CarteCredito");
    Finanziamenti = campo("Finanziamenti");
    UtilizzoBuoni = campo("UtilizzoBuoni");
    Data = campo("Data");
    Data->setInputMask(QStringLiteral("99/99/9999;_"));
    SpeedButton1 = new QPushButton(QStringLiteral("Continua"), this);
    SpeedButton1->setDefault(true);
    Annulla = new QPushButton(QStringLiteral("Annulla"), this);

    auto *griglia = new QGridLayout;
    struct Riga {
        const char *testo;
        ui::DBEdit *campo;
    };
    // The order of this table is the order of the rows on screen. The pointers are read here, so
    // the controls must already have been created above.
    const Riga righe[] = {{"Importo Incassato", Totale},
                          {"Contanti", Contanti},
                          {"Assegni", Assegni},
                          {"Bancomat", Bancomat},
                          {"Carta di Credito", CarteCredito},
                          {"Finanziamento", Finanziamenti},
                          {"Utilizzo Buoni", UtilizzoBuoni},
                          {"Data Incasso", Data}};
    int n = 0;
    for (const Riga &r : righe) {
        auto *label = new QLabel(QString::fromUtf8(r.testo), this);
        label->setBuddy(r.campo);
        griglia->addWidget(label, n, 0);
        griglia->addWidget(r.campo, n, 1);
        ++n;
        // Totale and Data get neither a clickable caption nor an entry in m_mezzi. Totale receives
        // its decimal key after the loop; Data, being a date, gets none.
        if (r.campo == Totale || r.campo == Data) continue;
        // Clicking a means moves the whole amount onto it; the caption lights up under the mouse.
        ui::InstallDecimalKey(r.campo);
        Colore(label, "navy");
        label->setCursor(Qt::PointingHandCursor);
        // The labels have no click signal of their own here: eventFilter receives their mouse
        // events and finds the matching control through m_mezzi.
        label->installEventFilter(this);
        m_didascalie << label;
        m_mezzi.insert(label, r.campo);
    }
    ui::InstallDecimalKey(Totale);
    // The amount's rule runs as the field is left and before "Continua" acts, by Return as well.
    for (ui::DBEdit *campo : {Totale, Data})
        ui::SetLeaveRule(campo, [this] { return DBEdit7Exit(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(griglia);
    layout->addLayout(ui::ButtonRow({SpeedButton1, Annulla}));
    connect(SpeedButton1, &QPushButton::clicked, this, &TFIncassi::SpeedButton1Click);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint());
}

TFIncassi::TFIncassi(QWidget *owner) : QDialog(owner)
{
    // The work row of the previous collection is gone when the dialog is created.
    Dati->Database3->ExecSQL(QStringLiteral("DELETE FROM Incassi"));
    Incassi = new db::Table(Dati->Database3, QStringLiteral("Incassi"), this);
    Incassi->AddField(QStringLiteral("IdRiga"), db::FieldType::AutoInc);
    // The handler is assigned before Open() below, so that the first opening already gives the
    // amounts their two formats: grouped thousands for display, plain digits for editing.
    Incassi->AfterOpen = [](db::Dataset &ds) {
        for (const char *name : {"Totale", "Contanti", "Assegni", "Bancomat", "CarteCredito", "Finanziamenti",
                                 "UtilizzoBuoni"}) {
            ds.FieldByName(QLatin1String(name)).SetDisplayFormat(QStringLiteral("###,###,##0.00"));
            ds.FieldByName(QLatin1String(name)).SetEditFormat(QStringLiteral("########0.00"));
        }
    };
    Incassi->Open();
    BuildUi();
}

TFIncassi::~TFIncassi() = default;

// Reads the row and not the control on screen, which is why MezzoClick and DBEdit7Exit commit
// Totale before they call it.
Money TFIncassi::Valore(const char *field) const
{
    return Money::FromDouble(Incassi->FieldByName(QLatin1String(field)).AsFloat());
}

void TFIncassi::Imposta(const char *field, Money value)
{
    Modifica();
    Incassi->FieldByName(QLatin1String(field)).SetAsFloat(value.ToDouble());
}

// Makes the row writable. A row already being edited or inserted is left as it is, pending values
// included. The first call after the constructor's DELETE finds the table empty and appends; later
// calls edit that same row, so the table keeps to one row.
void TFIncassi::Modifica()
{
    if (Incassi->State() != db::DataSetState::Browse) return;
    if (Incassi->IsEmpty())
        Incassi->Append();
    else
        Incassi->Edit();
}

void TFIncassi::ResetDati()
{
    for (const char *name : MezziCampi)
        Imposta(name, Money());
}

void TFIncassi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when the window is
    // restored. Filling the row again then would wipe out a split already typed.
    if (event->spontaneous()) return;
    ui::Guarded([this] {
        Modifica();
        ResetDati();
        Incassi->FieldByName(QStringLiteral("Data")).SetValue(QDate::currentDate());
        // The dialog starts out balanced: an open amount of 120.00 puts 120.00 in both Totale and
        // Contanti and leaves the other five means at 0.
        Imposta("Totale", ImportoSospeso);
        Imposta("Contanti", ImportoSospeso);
    });
    Totale->setFocus();
}

void TFIncassi::MezzoClick(ui::DBEdit *mezzo)
{
    ui::Guarded([this, mezzo] {
        // The typed amount is committed and read before the means are cleared. With Totale at
        // 80.00 and all of it on Contanti, a click on the Bancomat caption leaves Contanti at 0
        // and Bancomat at 80.00.
        Totale->Commit();
        const Money totale = Valore("Totale");
        ResetDati();
        Imposta(mezzo->GetField()->FieldName().toLatin1().constData(), totale);
    });
    mezzo->setFocus();
}

bool TFIncassi::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *label = qobject_cast<QLabel *>(watched); label != nullptr && m_mezzi.contains(label)) {
        if (event->type() == QEvent::Enter) Colore(label, "darkred");
        if (event->type() == QEvent::Leave) Colore(label, "navy");
        if (event->type() == QEvent::MouseButtonRelease) MezzoClick(m_mezzi.value(label));
    }
    // The event goes on to the base class even after it was handled here, so the label still gets
    // its normal processing.
    return QDialog::eventFilter(watched, event);
}

bool TFIncassi::DBEdit7Exit()
{
    bool consentito = true;
    ui::Guarded([this, &consentito] {
        Totale->Commit();
        Money totale = Valore("Totale");
        Mezzi m{Valore("Contanti"),     Valore("Assegni"),       Valore("Bancomat"),
                Valore("CarteCredito"), Valore("Finanziamenti"), Valore("UtilizzoBuoni")};
        const EsitoImporto esito = ControllaImporto(totale, m, ImportoSospeso);
        // The rule also runs when Data is left, so an unchanged amount must keep the split already
        // typed. Every other outcome puts the whole amount held in totale on Contanti.
        if (esito == EsitoImporto::Invariato) return;
        ResetDati();
        Imposta("Totale", totale);
        Imposta("Contanti", totale);
        if (esito == EsitoImporto::Rifiutato) {
            // The fields have been rewritten by now, so the row is consistent while the message
            // box is open. The false result tells the leave rule that the amount was refused.
            consentito = false;
            ui::MessageDlg(incassi::ImportoNonConsentito, ui::DialogType::Error, ui::mbOk);
            Totale->setFocus();
        }
    });
    return consentito;
}

bool TFIncassi::ControlloBilancio()
{
    for (ui::DBEdit *mezzo : {Contanti, Assegni, Bancomat, CarteCredito, Finanziamenti, UtilizzoBuoni}) {
        mezzo->Commit();
        // A means the user emptied is stored as 0, so each of the six fields holds a number when
        // the row is posted and compared.
        if (mezzo->GetField()->IsNull()) {
            Modifica();
            mezzo->GetField()->SetAsFloat(0);
        }
    }
    Totale->Commit();
    Data->Commit();
    if (Incassi->State() != db::DataSetState::Browse) Incassi->Post();
    const Mezzi m{Valore("Contanti"),     Valore("Assegni"),       Valore("Bancomat"),
                  Valore("CarteCredito"), Valore("Finanziamenti"), Valore("UtilizzoBuoni")};
    if (Bilanciato(m, Valore("Totale"))) return true;
    ui::MessageDlg(incassi::ImportiNonBilanciati, ui::DialogType::Warning, ui::mbOk);
    Contanti->setFocus();
    // The row was posted above. It is reopened for editing so that the split can be corrected at
    // once, starting from Contanti.
    Incassi->Edit();
    return false;
}

// Expects ControlloBilancio to have succeeded, because it reads the row as posted there. The
// amounts and the date come from the row, the rest from the public fields. A failure is shown here
// and not passed on, so the caller cannot tell it from a success.
void TFIncassi::RegistraIncasso()
{
    Incasso i;
    i.cliente = Cliente;
    i.divisa = Divisa;
    i.divisaDocumento = DivisaDocumento;
    i.seriescad = SeriescadSospeso;
    i.riferimento = RiferimentoDocumento;
    i.data = Incassi->FieldByName(QStringLiteral("Data")).AsDate();
    i.totale = Valore("Totale");
    i.mezzi = {Valore("Contanti"),     Valore("Assegni"),       Valore("Bancomat"),
               Valore("CarteCredito"), Valore("Finanziamenti"), Valore("UtilizzoBuoni")};
    i.importoSospeso = ImportoSospeso;
    i.distinta = DistintaSospeso;
    i.banca = BancaSospeso;
    try {
        // The namespace is spelled out because the plain name would find this method itself.
        bookkeeping::RegistraIncasso(*Dati, i);
    } catch (const std::exception &error) {
        ui::MessageDlg(MotivoRifiuto(error, incassi::ErroreRegistrazione), ui::DialogType::Warning, ui::mbOk);
    }
}

void TFIncassi::SpeedButton1Click()
{
    // Starts as false so that an error caught by Guarded counts as unbalanced and keeps the dialog
    // open.
    bool bilanciato = false;
    ui::Guarded([this, &bilanciato] { bilanciato = ControlloBilancio(); });
    if (!bilanciato) return;
    RegistraIncasso();
    // Also after a failed posting: the list is searched again either way.
    Registrato = true;
    accept();
}
