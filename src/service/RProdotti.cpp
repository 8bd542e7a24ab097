/*
 * Lets the user find a finished product by model and hands the chosen model back to the caller of
 * a modal dialog. FiltroModello turns the typed text into a condition, TrovaClick runs it and
 * fills the grid, and a chosen row passes through ScegliRiga to Scegli, which stores the model and
 * accepts the dialog. The code behind NuovoProdotto can end the dialog through the same Scegli, so
 * the caller reads one pair of fields whichever way the model was found.
 */
#include "service/RProdotti.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/SearchText.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The window opens low, with the grid hidden, and TrovaClick raises it to the second height when
// there is a grid to show.
constexpr int kAltezzaIniziale = 108;
constexpr int kAltezzaRisultato = 260;
} // namespace

// The text travels as a bound value, not inside the SQL; valori is replaced, so it ends up with
// exactly one entry. "TV1" gives STARTING WITH and "TV%1" gives LIKE.
QString FiltroModello(const QString &testo, QVariantList &valori)
{
    valori = {testo};
    const QString modello = db::SearchParam(QStringLiteral("modello"));
    if (testo.contains(QLatin1Char('%')) || testo.contains(QLatin1Char('_')))
        return QStringLiteral("p.MODELLO LIKE ") + modello;
    return QStringLiteral("p.MODELLO STARTING WITH ") + modello;
}

TRicProd::TRicProd(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RicProd"));
    BuildUi();
}

TRicProd::~TRicProd() = default;

void TRicProd::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricerca Prodotti Finiti"));
    Edit1 = new QLineEdit(this);
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &testo) {
        // setText moves the cursor to the end, so its position is saved and put back; otherwise a
        // letter typed mid-word would throw the user to the end. textEdited is not emitted by
        // setText, so this does not call itself.
        const int cursore = Edit1->cursorPosition();
        Edit1->setText(testo.toUpper());
        Edit1->setCursorPosition(cursore);
    });
    Trova = new QPushButton(QStringLiteral("&Trova"), this);
    Trova->setDefault(true);
    Nuovo = new QPushButton(QStringLiteral("&Nuovo"), this);
    // Read once, here: NuovoProdotto has to be set before the picker is built for the button to be
    // enabled.
    Nuovo->setEnabled(bool(NuovoProdotto));
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    DBGrid1 = new QTableWidget(0, 4, this);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Modello"), QStringLiteral("Marca"),
                                        QStringLiteral("Reparto"), QStringLiteral("Posizione")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setVisible(false);
    DBGrid1->installEventFilter(this);

    auto *riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Modello"), this));
    riga->addWidget(Edit1, 1);
    riga->addWidget(Trova);
    riga->addWidget(Nuovo);
    riga->addWidget(Esci);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(riga);
    layout->addWidget(DBGrid1, 1);
    resize(520, kAltezzaIniziale);

    connect(Trova, &QPushButton::clicked, this, &TRicProd::TrovaClick);
    connect(Nuovo, &QPushButton::clicked, this, &TRicProd::NuovoClick);
    connect(Esci, &QPushButton::clicked, this, [this] {
        Scelto = false;
        reject();
    });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { ScegliRiga(); });
}

void TRicProd::TrovaClick()
{
    ui::Guarded([this] {
        QVariantList valori;
        const QString filtro = FiltroModello(Edit1->text().trimmed(), valori);
        QSqlQuery q = Dati->Database2->Run(
            QStringLiteral("SELECT p.MODELLO, p.MARCA, r.DES_REP, p.POSIZIONE FROM PRODFINITI p "
                           "LEFT JOIN REPARTI r ON r.COD_REP = p.CATEGORIA WHERE ") +
                filtro + QStringLiteral(" ORDER BY p.MODELLO"),
            valori);
        // Emptied after the query has run, so if Run throws the rows of the previous search stay.
        DBGrid1->setRowCount(0);
        while (db::Avanti(q)) {
            const int r = DBGrid1->rowCount();
            DBGrid1->insertRow(r);
            for (int c = 0; c < 4; ++c)
                DBGrid1->setItem(r, c, new QTableWidgetItem(q.value(c).toString()));
        }
    });
    DBGrid1->setVisible(true);
    resize(width(), kAltezzaRisultato);
    // With the first row current, Enter in the grid takes it at once.
    if (DBGrid1->rowCount() > 0) DBGrid1->setCurrentCell(0, 0);
    DBGrid1->setFocus();
}

void TRicProd::NuovoClick()
{
    if (NuovoProdotto) NuovoProdotto(*this);
}

void TRicProd::ScegliRiga()
{
    const int riga = DBGrid1->currentRow();
    // An empty grid has no current row, so Enter there does nothing. The model is read from column
    // 0, which ties this to the column order of the SELECT in TrovaClick.
    if (riga < 0 || !DBGrid1->item(riga, 0)) return;
    Scegli(DBGrid1->item(riga, 0)->text());
}

void TRicProd::Scegli(const QString &modello)
{
    // Both fields are set before accept(), because the caller reads them once the dialog has
    // closed.
    Scelto = true;
    ModelloScelto = modello;
    accept();
}

bool TRicProd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter is consumed here so that it does not go on to the dialog, where Trova is the
        // default button and would search again.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ScegliRiga();
            return true;
        }
        // Tab goes back to the search field instead of moving from cell to cell.
        if (key->key() == Qt::Key_Tab) {
            Edit1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
