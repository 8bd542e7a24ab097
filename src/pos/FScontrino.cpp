/*
 * Recalls a receipt from the till into the open document, with the local plu table as the
 * hand-over point. The dialog collects till, number and date, and Ricevi removes the old receipt
 * file, runs the driver, parses the new file and writes its items to plu. RichiamaScontrino opens
 * the dialog, reads plu back once it is accepted and appends one document line per item plus a
 * closing reference line. The order matters: plu is emptied before each reading and again at the
 * end, so items of one recall never mix with those of another.
 */
#include "pos/FScontrino.h"

#include "app/Dati.h"
#include "documents/Documenti.h"
#include "documents/Penna.h"
#include "documents/Richiamo.h"
#include "documents/RigheDocumento.h"
#include "documents/Tabelle.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/Unita.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "pos/Programmi.h"
#include "pos/RichiamaScontrino.h"
#include "printing/Periodo.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

QString Impostazione(const char *nome)
{
    return Dati->Preferiti->FieldByName(QLatin1String(nome)).AsString();
}

// A Windows path of the settings through the drive map; any other path as it is.
QString Locale(const QString &percorso)
{
    return io::HaUnita(percorso) ? io::PercorsoLocale(percorso) : percorso;
}

// The command line travels in the window's label. The call is modal and returns only when that
// window closes, which is why Ricevi can look for the receipt file right after it.
void EseguiDriver(QWidget *owner, const QString &riga)
{
    TFProgrammi form(owner);
    form.setWindowTitle(QStringLiteral("Ricezione Scontrino"));
    form.Label2->setText(riga);
    ui::ShowModal(&form);
}

// Halves go away from zero: 1.23456 becomes 12345.6, then 12346, then 1.2346.
double Arrotonda4(double valore)
{
    return std::round(valore * 10000.0) / 10000.0;
}

} // namespace

TFScontrino::TFScontrino(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FScontrino"));
    // Must be read before BuildUi, which lays out the fields according to the model.
    m_modello = Impostazione("ModelloCassa");
    BuildUi();
}

TFScontrino::~TFScontrino() = default;

void TFScontrino::BuildUi()
{
    setWindowTitle(QStringLiteral("Richiama Scontrino"));
    SpinEdit1 = new QSpinBox(this);
    // A configured count below 1 still leaves till 1 to choose.
    SpinEdit1->setRange(1,
                        std::max(1, Dati->Preferiti->FieldByName(QStringLiteral("PosNrCasse")).AsInteger()));
    SpinEdit1->setValue(1);
    Edit1 = new QLineEdit(QStringLiteral("0"), this);
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    MaskEdit1->setText(FormatDate(QDate::currentDate()));
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    auto *campi = new QFormLayout;
    const bool rch = m_modello == kModelloRch;
    // "RCH S-2000" fetches a receipt by till and date: the till takes the number's place.
    if (!rch) {
        ui::AddLabelled(campi, QStringLiteral("Cassa"), SpinEdit1);
        Label2 = ui::AddLabelled(campi, QStringLiteral("Numero"), Edit1);
    } else {
        // Number and label are created even when they are not shown, so code that reads Edit1
        // needs no null check; Button1Click skips its number test by looking at the visibility.
        Label2 = new QLabel(QStringLiteral("Numero"), this);
        Label2->setVisible(false);
        Edit1->setVisible(false);
        ui::AddLabelled(campi, QStringLiteral("Cassa"), SpinEdit1);
    }
    ui::AddLabelled(campi, QStringLiteral("Data"), MaskEdit1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    connect(Button1, &QPushButton::clicked, this, &TFScontrino::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Normalises what was typed: "0012" becomes 12 and "abc" becomes 0, the value Button1Click
    // refuses.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int numero = Edit1->text().trimmed().toInt(&ok);
        Edit1->setText(QString::number(ok ? numero : 0));
    });
}

void TFScontrino::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SpinEdit1->setFocus();
}

void TFScontrino::Button1Click()
{
    // isVisibleTo asks whether the field would show with the dialog, so the test also holds while
    // the dialog itself is not on screen.
    if (Edit1->isVisibleTo(this) && Edit1->text().trimmed().toInt() == 0) {
        ui::MessageDlg(QStringLiteral("Non è stato specificato il numero dello scontrino."),
                       ui::DialogType::Warning, ui::mbOk);
        Edit1->setFocus();
        return;
    }
    const QDate data = ParseDate(MaskEdit1->text());
    if (data.isValid() && data > QDate::currentDate()) {
        ui::MessageDlg(QStringLiteral("La data richiesta è maggiore di quella odierna."),
                       ui::DialogType::Warning, ui::mbOk);
        printing::EntraInData(MaskEdit1);
        return;
    }
    if (m_modello == kModelloSweda)
        SwedaPos50();
    else if (m_modello == kModelloRch)
        RCHS2000();
}

void TFScontrino::SwedaPos50()
{
    ui::Guarded([this] {
        const QByteArray comando =
            ComandoSweda(Edit1->text().trimmed().toInt(), SpinEdit1->value(), ParseDate(MaskEdit1->text()));
        // The file is written at the mapped local path, while the error message names the path as
        // the constant gives it.
        const QString percorso = io::PercorsoLocale(kComandoSweda);
        // QSaveFile does not create folders, so the folder has to exist before open(). The command
        // appears under its final name only at commit(), so the driver cannot pick up half of it.
        QDir().mkpath(QFileInfo(percorso).absolutePath());
        QSaveFile file(percorso);
        if (!file.open(QIODevice::WriteOnly) || file.write(comando) != comando.size() || !file.commit())
            throw db::Error(QStringLiteral("Impossibile scrivere il file ") + kComandoSweda +
                            QLatin1Char('.'));
    });
    // The request itself is in the command file; the command line carries only the fixed
    // parameters from the settings.
    Ricevi(Impostazione("PosParamScontrino"), true);
}

void TFScontrino::RCHS2000()
{
    // Here there is no command file: the till number is the driver's only parameter. The date is
    // used later, by RichiamaScontrino, for the reference line.
    Ricevi(QString::number(SpinEdit1->value()), false);
}

void TFScontrino::Ricevi(const QString &parametri, bool sweda)
{
    // Lives outside the guarded block because an exception can end that block at any step, and the
    // dialog must still choose between accept and reject.
    bool letto = false;
    ui::Guarded([&] {
        const QString file = Locale(Impostazione("PosScontrino"));
        // A receipt left by an earlier recall must not pass for this one.
        if (!file.isEmpty() && QFile::exists(file) && !QFile::remove(file))
            throw db::Error(QStringLiteral("Impossibile eliminare il file ") + file + QLatin1Char('.'));
        const QString riga = Impostazione("PosRxScontrino").trimmed() + QLatin1Char(' ') + parametri;
        (Esegui ? Esegui : EseguiDriver)(this, riga);
        db::Database &local = *Dati->Database3;
        // Emptied before the file is read: if the reading throws, no items of an earlier recall
        // are left in plu.
        SvuotaPlu(local);
        const QStringList righe = LeggiFileScontrino(file);
        // From here on the dialog is accepted, even if a later step throws.
        letto = true;
        // Only the "RCH S-2000" parser takes a rate, that of the standard VAT code in whole
        // percent; a code without a row gives 0.
        double aliquota = 0;
        if (!sweda) {
            aliquota =
                Dati->Database2
                    ->SelectValue(
                        QStringLiteral("SELECT ALI_IVA FROM IVA WHERE COD_IVA = ?"),
                        {Dati->Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).AsInteger()})
                    .toInt();
        }
        const LetturaScontrino lettura = sweda ? LeggiSweda(righe) : LeggiRch(righe, aliquota);
        // Written before the parser's error is raised, otherwise the items read ahead of a bad
        // record would be lost.
        ScriviPlu(local, lettura.voci);
        if (!lettura.errore.isEmpty()) throw db::Error(lettura.errore);
    });
    // The items read before a bad record still reach the document; without a file nothing does.
    if (letto)
        accept();
    else
        reject();
}

// Runs in three stages: dialog, appended lines, clean-up. The clean-up stands after the try block,
// so it also follows a failed append.
void RichiamaScontrino(TFDocumenti &documento)
{
    const QString modello = Impostazione("ModelloCassa");
    if (modello != kModelloSweda && modello != kModelloRch) {
        ui::MessageDlg(
            QStringLiteral("Funzionalità cassa non disponibile. Contattare il fornitore del prodotto."),
            ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // Built inside the next block because it reads the dialog's fields, and declared out here
    // because the dialog is gone when the line is added.
    QString riferimento;
    {
        ui::BusyCursor busy;
        TFScontrino dialogo(&documento);
        const int esito = ui::ShowModal(&dialogo);
        // "&Esci" leaves the document as it was.
        if (esito != QDialog::Accepted) {
            // The dialog is also rejected when the driver ran but its file could not be read, so
            // plu is emptied on this way out too.
            ui::Guarded([] { SvuotaPlu(*Dati->Database3); });
            return;
        }
        riferimento =
            RiferimentoScontrino(modello, dialogo.Edit1->text(), printing::DataStampata(*dialogo.MaskEdit1));
    }
    db::Database &local = *Dati->Database3;
    db::Table &mov = *documento.Righe();
    ui::BusyCursor busy;
    // The receipt's prices include VAT and go into UnitarioIC, so the document is switched to VAT
    // included first. The calculation stays off while lines are added and comes back on in the
    // last statement.
    documento.CheckIvaCompresa->setChecked(true);
    documento.CheckCalcolo->setChecked(false);
    try {
        db::DisabledControls ferma(mov);
        documents::RigheDaFile righe(*documento.Tabelle(), *documento.RegoleRighe(),
                                     *documento.RegolePrezzi(), *Dati->Database2);
        righe.aliquotaStandard = documento.RegoleRighe()->opzioni.aliquotaStandard;
        righe.ivaDelReparto = true;
        const QList<VoceScontrino> voci = LeggiPlu(local);
        righe.Blocco([&] {
            auto F = [&mov](const char *nome) -> db::Field & { return mov.FieldByName(QLatin1String(nome)); };
            for (const VoceScontrino &v : voci) {
                // A line the user was still editing is posted first, so that Append starts from a
                // settled table.
                if (mov.State() != db::DataSetState::Browse) mov.Post();
                mov.Append();
                // The till's code is looked up among the supplier codes. A match brings in the
                // article's data; otherwise the line keeps the receipt's own code and description,
                // with article number 0.
                const std::optional<QVariantHash> codice =
                    righe.CodiceFornitore(QStringLiteral("ID_FOR"), v.codice);
                if (codice) {
                    const int codArt = codice->value(QStringLiteral("COD_ART")).toInt();
                    F("CodiceArticolo").SetAsInteger(codArt);
                    F("CodiceProdotto").SetAsInteger(codice->value(QStringLiteral("COD_ALT")).toInt());
                    if (const std::optional<QVariantHash> articolo = righe.Articolo(codArt))
                        righe.DatiArticolo(*articolo);
                } else {
                    F("CodiceArticolo").SetAsInteger(0);
                    F("CodiceProdotto").SetAsInteger(0);
                    F("Interno").SetAsString(v.codice);
                    F("Descrizione").SetAsString(v.descrizione);
                    // For an unknown article `costo` is matched against the VAT rate. If codes 4
                    // and 9 both have rate 22, the lowest, 4, is taken; no match gives 0.
                    const int codIva =
                        Dati->Database2
                            ->SelectValue(QStringLiteral("SELECT FIRST 1 COD_IVA FROM IVA WHERE ALI_IVA = ? "
                                                         "ORDER BY COD_IVA"),
                                          {v.costo})
                            .toInt();
                    F("Cod_Iva").SetAsInteger(codIva);
                    F("Aliquota").SetAsInteger(righe.righe.AliquotaDi(codIva));
                }
                F("Prodotto").SetAsString(v.codice);
                // These come after DatiArticolo so that the receipt's quantity and price prevail
                // over whatever the article brought. The quantity goes into Confezione with one
                // package: 2.5 sold is 1 x 2.5.
                F("Colli").SetAsInteger(1);
                F("Confezione").SetAsFloat(Arrotonda4(v.quantita));
                F("UnitarioIC").SetAsFloat(Arrotonda4(v.venduto));
                mov.Post();
            }
            righe.RigaTesto(riferimento);
        });
    } catch (const std::exception &errore) {
        // A half-filled line is dropped before the message appears. Cancel has its own guard, so a
        // failure there cannot hide the original error.
        if (mov.State() != db::DataSetState::Browse) ui::Guarded([&mov] { mov.Cancel(); });
        ui::SuspendBusyCursor normale;
        ui::ShowError(errore);
    }
    // Guarded separately, so that a failure to empty plu still lets the calculation be switched on
    // again.
    ui::Guarded([&local] { SvuotaPlu(local); });
    documento.CheckCalcolo->setChecked(true);
}

// Fills a hook declared on the documents side, which can thus start the recall without including
// this module. It has to run before the command is used.
void RegistraRichiamoScontrino()
{
    documents::Richiami::RichiamaScontrino = [](TFDocumenti &documento) { RichiamaScontrino(documento); };
}

} // namespace pos
