/*
 * Shows the books a school adopts for one class, prints them, and lets the book import take the
 * list over. The opener sets CodIstituto; the class typed in Edit1 and that code go through
 * Aggiorna, which rebuilds Query1 for the grid. Leaving the box, printing and importing all pass
 * through Aggiorna, so each works on the class as it stands. For an import the caller learns the
 * outcome from Importa.
 */
#include "masterdata/Classe.h"

#include "app/Dati.h"
#include "masterdata/AdozioniRegole.h"
#include "masterdata/RLibri.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFClasse *FClasse = nullptr;

void TFClasse::BuildUi()
{
    setWindowTitle(QStringLiteral("Dettagli Classe"));
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(40);
    // Classes are stored in upper case: typing shows them so.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        // setText moves the cursor to the end, so its place is saved and put back; otherwise a
        // letter typed in the middle would throw the user to the end. setText does not emit
        // textEdited, so this handler does not call itself.
        const int cursor = Edit1->cursorPosition();
        Edit1->setText(text.toUpper());
        Edit1->setCursorPosition(cursor);
    });
    Edit1->installEventFilter(this);
    auto *top = new QGridLayout;
    ui::AddLabelled(top, 0, 0, QStringLiteral("Classe"), Edit1);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("DESCRIZ"), QStringLiteral("Titolo")},
                         {QStringLiteral("DESCRIZ2"), QStringLiteral("Autore")},
                         {QStringLiteral("EDITORE"), QStringLiteral("Editore")}});
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ListaNominativi1 = new QAction(QStringLiteral("Lista Nominativi"), this);
    connect(ListaNominativi1, &QAction::triggered, this, &TFClasse::ListaNominativi1Click);
    DBGrid1->addAction(ListaNominativi1);

    Button1 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button2 = new QPushButton(QStringLiteral("&Importa"), this);
    Button3 = new QPushButton(QStringLiteral("&Esci"), this);
    Button3->setAutoDefault(false);
    ui::SetCancelButton(this, Button3);
    connect(Button1, &QPushButton::clicked, this, &TFClasse::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFClasse::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Button1, Button2, Button3}));
    resize(640, 420);
}

TFClasse::TFClasse(QWidget *owner) : QDialog(owner)
{
    Query1 = new db::Query(Dati->Database2, this);
    // Prepared with empty school and class so that the query has its text and book fields before
    // BuildUi ties the grid to it; Aggiorna prepares it again with the real values.
    masterdata::PreparaClasse(*Query1, QString(), QString());
    masterdata::AggiungiCampiLibro(*Query1);
    Query3 = new db::Query(
        Dati->Database2,
        QStringLiteral("select * from clienti where cod_ist=:IST and classe=:CLA order by nominativo"), this);
    BuildUi();
    FClasse = this;
}

TFClasse::~TFClasse()
{
    // Cleared only if it still points here, so closing an older window does not unregister a newer
    // one.
    if (FClasse == this) FClasse = nullptr;
}

void TFClasse::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Importa = false;
    // The parent decides the role: opened by TRLibri the dialog is a chooser and Enter falls to
    // "&Importa", otherwise that button is hidden and "&Stampa" is the default.
    const bool scelta = qobject_cast<TRLibri *>(parent()) != nullptr;
    Button2->setVisible(scelta);
    (scelta ? Button2 : Button1)->setDefault(true);
    ListaNominativi1->setEnabled(false);
    Edit1->setFocus();
}

QString TFClasse::Classe() const
{
    return Edit1->text().trimmed().toUpper();
}

void TFClasse::Aggiorna()
{
    masterdata::PreparaClasse(*Query1, CodIstituto, Classe());
    Query1->Open();
    ListaNominativi1->setEnabled(!Classe().isEmpty());
}

bool TFClasse::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1) {
        // The event is not consumed: after the list is rebuilt it goes on to the box, which still
        // has to handle losing the focus.
        if (event->type() == QEvent::FocusOut) ui::Guarded([this] { Aggiorna(); });
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Button1->setFocus(); // leaving the box rebuilds the list
                // Consumes the key, so that Enter only ends the typing and does not also press the
                // default button.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFClasse::Button1Click()
{
    ui::Guarded([this] {
        Aggiorna();
        printing::StampaReport(this, 113);
    });
}

void TFClasse::Button2Click()
{
    // If the list cannot be rebuilt the dialog stays open and Importa stays false, so the caller
    // never takes a list that failed to open.
    if (!ui::Guarded([this] { Aggiorna(); })) return;
    Importa = true;
    accept();
}

void TFClasse::ListaNominativi1Click()
{
    if (Classe().isEmpty() || !Query1->Active()) return;
    ui::Guarded([this] {
        // Closes Query3 on every way out of the block, also when opening it or printing throws.
        struct Chiudi {
            db::Query *query;
            ~Chiudi() { query->Close(); }
        } chiudi{Query3};
        Query3->Close();
        Query3->ParamByName(QStringLiteral("IST")).SetValue(CodIstituto);
        Query3->ParamByName(QStringLiteral("CLA")).SetValue(Classe());
        Query3->Open();
        printing::StampaReport(this, 137);
    });
}
