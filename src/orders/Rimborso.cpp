/*
 * Runs the modal form that refunds part of a customer's credit. ApriRimborso fills in the name,
 * the amount and the account codes before showing it, and RegistraRimborso checks the amount and
 * hands it to the free function of the same name, which does the posting. The credit first shown
 * travels apart from the editable amount, so the posting can tell whether it has changed
 * meanwhile.
 */
#include "orders/Rimborso.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "orders/Acconti.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Claim.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/NumberFields.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace orders {

namespace {

// Falls back to two decimals when the session has no display format.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

// As the field reads it: a dot other than a thousands separator is refused, never dropped.
std::optional<double> Importo(const QString &testo)
{
    const TypedNumber letto = ReadTypedNumber(testo, NumberLimits::Decimal(), QStringLiteral("Importo"));
    if (letto.Refused() || letto.empty) return std::nullopt;
    return letto.value;
}

} // namespace

TFRimborso::TFRimborso(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FRimborso"));
    BuildUi();
    // The fields exist only once BuildUi has run. The flag that locks the date here is also passed
    // on to the posting.
    MaskEdit1->setText(FormatDate(QDate::currentDate()));
    MaskEdit1->setReadOnly(app::CurrentSession().flags.bloccoChiusura);
}

void TFRimborso::BuildUi()
{
    setWindowTitle(QStringLiteral("Rimborso Crediti"));
    Label3 = new QLabel(this);
    MaskEdit1 = new QLineEdit(this);
    // In a Qt input mask 9 demands a digit and 0 merely allows one, so the year may be left
    // incomplete.
    MaskEdit1->setInputMask(QStringLiteral("99/99/0000;_"));
    MaskEdit2 = new QLineEdit(this);
    // The filter lets the dialog tidy the amount on leaving the field without a line edit
    // subclass.
    MaskEdit2->installEventFilter(this);
    ui::NumberField(MaskEdit2, NumberLimits::Decimal());
    Conteggia = new QPushButton(QStringLiteral("&Conteggia"), this);
    Conteggia->setDefault(true);
    Annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    auto *campi = new QFormLayout;
    campi->addRow(Label3);
    ui::AddLabelled(campi, QStringLiteral("Data"), MaskEdit1);
    ui::AddLabelled(campi, QStringLiteral("Importo"), MaskEdit2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(ui::ButtonRow({Conteggia, Annulla}));
    ui::SetCancelButton(this, Annulla);
    ui::WideEnoughForCaption(this);
    connect(Conteggia, &QPushButton::clicked, this, &TFRimborso::RegistraRimborso);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFRimborso::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MaskEdit2 && event->type() == QEvent::FocusOut) LasciaImporto();
    // The event is passed on, so the field still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void TFRimborso::LasciaImporto()
{
    // "-12,5" is rewritten as 12.5 in the display format. Text that can't be read stays as typed,
    // and RegistraRimborso then refuses it.
    if (const auto v = Importo(MaskEdit2->text()))
        MaskEdit2->setText(FormatFloat(FormatoDisplay(), std::abs(*v)));
}

void TFRimborso::RegistraRimborso()
{
    const auto importo = Importo(MaskEdit2->text());
    // The comparison is made in Money, so an amount that becomes zero once converted is refused
    // like a typed zero.
    if (!importo || Money::FromDouble(*importo) == Money()) {
        ui::MessageDlg(QStringLiteral("Importo non valido!"), ui::DialogType::Error, ui::mbOk);
        return;
    }
    try {
        std::optional<CreditoMostrato> mostrato;
        // Without a shown credit, `mostrato` stays empty and the posting gets nothing to compare.
        if (Credito) mostrato = CreditoMostrato{Label3->text(), Money::FromDouble(*Credito)};
        // The orders:: prefix is needed: inside the class the bare name would find this method
        // instead of the free function.
        orders::RegistraRimborso(*Dati, CodMas, CodSub, Money::FromDouble(*importo),
                                 ParseDate(MaskEdit1->text()), app::CurrentSession().flags.bloccoChiusura,
                                 mostrato);
    } catch (const db::ItemTaken &presa) {
        // A refusal for a concurrent change carries its own text; other exceptions get the general
        // message below.
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
    } catch (const std::exception &) {
        ui::MessageDlg(
            QStringLiteral("Errore durante la registrazione del rimborso. Operazione contabile annullata"),
            ui::DialogType::Warning, ui::mbOk);
    }
    // Also reached after a caught exception, so only an invalid amount leaves the form open.
    accept();
}

void ApriRimborso(QWidget *owner, const QString &nome, double credito, int codMas, int codSub)
{
    TFRimborso form(owner);
    form.Label3->setText(nome);
    form.MaskEdit2->setText(FormatFloat(FormatoDisplay(), credito));
    form.CodMas = codMas;
    form.CodSub = codSub;
    // Kept separately from MaskEdit2, whose text the user may lower for a partial refund.
    form.Credito = credito;
    ui::ShowModal(&form);
}

} // namespace orders
