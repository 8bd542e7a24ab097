/*
 * Builds the agent record form on top of TFSoggetto: a page of bound fields, the list grid and two
 * advanced buttons. The constructor declares the field rules on the form's own table, then lets
 * BuildUi create the widgets, and finally runs the base's start-up calls. One rule spans two
 * places: the change handler of COD_AREA refuses an agent as its own manager and raises
 * m_capoRifiutato, which eventFilter reads to stop the Enter key. FAgenti points to the form built
 * last.
 */
#include "masterdata/Agenti.h"

#include "app/Aperture.h"
#include "app/Dati.h"
#include "masterdata/Condizioni.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

TFAgenti *FAgenti = nullptr;

namespace masterdata {
const QString kCapoArea = QStringLiteral("Agente e Capo Area non possono coincidere.");
}

void TFAgenti::BuildUi()
{
    QWidget *page = RecordPage();
    QGridLayout *grid = RecordLayout();
    PageControl1->addTab(page, QStringLiteral(" Anagrafica "));
    PageControl1->tabBar()->hide();
    // A maxLength of 0 leaves the box's own limit untouched.
    auto edit = [&](const QString &field, int maxLength = 0) {
        auto *box = new ui::DBEdit(Agenti, field, page);
        if (maxLength > 0) box->setMaxLength(maxLength);
        return box;
    };
    DBEdit1 = edit(QStringLiteral("ID_CLI"));
    DBEdit2 = edit(QStringLiteral("NOMINATIVO"), 30);
    CapoArea = new ui::DBCodeField(page);
    CapoArea->SetField(Agenti, QStringLiteral("COD_AREA"));
    // Managers are looked up among the agents themselves, by COD_CLI, so the list can offer the
    // very agent being edited; the COD_AREA handler in the constructor refuses that choice.
    CapoArea->SetLookup(Dati->Agenti, QStringLiteral("AGENTI"), QStringLiteral("COD_CLI"),
                        QStringLiteral("NOMINATIVO"));
    int row = 0;
    // Each call fills one grid row, left field at column 0 and right field at column 2, and moves
    // the captured row on. A null right field leaves that half empty, as for "Prv. Valore".
    auto pair = [&](const QString &left, QWidget *leftField, const QString &right, QWidget *rightField) {
        ui::AddLabelled(grid, row, 0, left, leftField);
        if (rightField != nullptr) ui::AddLabelled(grid, row, 2, right, rightField);
        ++row;
    };
    pair(QStringLiteral("Codice"), DBEdit1, QStringLiteral("Nominativo"), DBEdit2);
    pair(QStringLiteral("Indirizzo"), edit(QStringLiteral("INDIRIZZO")), QStringLiteral("Cap"),
         edit(QStringLiteral("CAP")));
    pair(QStringLiteral("Città"), edit(QStringLiteral("CITTA"), 20), QStringLiteral("Prov"),
         edit(QStringLiteral("PROV")));
    pair(QStringLiteral("CCIAA"), edit(QStringLiteral("CCIAA"), 4), QStringLiteral("Enasarco"),
         edit(QStringLiteral("ENASARCO"), 4));
    pair(QStringLiteral("Codice Fiscale"), edit(QStringLiteral("COD_FISC")), QStringLiteral("Partita Iva"),
         edit(QStringLiteral("PART_IVA"), 15));
    pair(QStringLiteral("Telefono"), edit(QStringLiteral("TELEFONO")), QStringLiteral("Cellulare"),
         edit(QStringLiteral("CELLULARE")));
    pair(QStringLiteral("Fax"), edit(QStringLiteral("FAX")), QStringLiteral("Capo Area"), CapoArea);
    pair(QStringLiteral("Prv.1 %"), edit(QStringLiteral("PROV1")), QStringLiteral("Prv.2 %"),
         edit(QStringLiteral("PROV2")));
    pair(QStringLiteral("Prv. Valore"), edit(QStringLiteral("PROVEXTRA")), QString(), nullptr);
    // By now row is one past the last pair, so the empty row takes the spare height and the fields
    // stay together at the top.
    grid->setRowStretch(row, 1);

    DBGrid1->SetColumns({{QStringLiteral("ID_CLI"), QString()},
                         {QStringLiteral("NOMINATIVO"), QString()},
                         {QStringLiteral("INDIRIZZO"), QString()},
                         {QStringLiteral("CAP"), QString()},
                         {QStringLiteral("CITTA"), QString()},
                         {QStringLiteral("PROV"), QString()}});
    // Sales agreements and commissions come with their subsystems.
    connect(AddAdvancedButton(QStringLiteral("&Condizioni"), true), &QPushButton::clicked, this,
            [this] { ui::Guarded([this] { masterdata::ApriCondizioniVendita(this); }); });
    // The hook is tested now for the button and again at the click, so an unset one is not called.
    connect(AddAdvancedButton(QStringLiteral("&Provvigioni"), bool(app::Aperture::ProvvigioniAgente)),
            &QPushButton::clicked, this, [this] {
                if (app::Aperture::ProvvigioniAgente)
                    app::Aperture::ProvvigioniAgente(
                        this, Agenti->FieldByName(QStringLiteral("COD_CLI")).AsInteger());
            });
}

TFAgenti::TFAgenti(QWidget *owner)
    : TFSoggetto(owner, masterdata::Registro::Agenti, QStringLiteral("AGENTI"),
                 QStringLiteral("Anagrafica Agenti"), 13),
      Agenti(Tabella())
{
    TDati::OpenShared(Dati->Agenti);
    // A required field left empty is named by its caption, as the user sees it.
    Agenti->AddField(QStringLiteral("ID_CLI")).SetRequired(true).SetDisplayLabel(QStringLiteral("Codice"));
    Agenti->AddField(QStringLiteral("NOMINATIVO"))
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Nominativo"));
    for (const char *field : {"PROV1", "PROV2"})
        Agenti->AddField(QLatin1String(field)).SetDisplayFormat(QStringLiteral("##0.00"));
    // Thousands are grouped when shown but not while editing.
    Agenti->AddField(QStringLiteral("PROVEXTRA"))
        .SetDisplayFormat(QStringLiteral("###,##0.00"))
        .SetEditFormat(QStringLiteral("#####0.00"));
    // A code of 0 means there is no agent to compare with, so the change passes. Writing 0 below
    // cannot loop: agente is not 0 at that point, so a nested call leaves at the same test.
    Agenti->AddField(QStringLiteral("COD_AREA")).OnChange = [this](db::Field &field) {
        const int agente = Agenti->FieldByName(QStringLiteral("COD_CLI")).AsInteger();
        if (agente == 0 || field.AsInteger() != agente) return;
        m_capoRifiutato = true;
        ui::MessageDlg(masterdata::kCapoArea, ui::DialogType::Error, ui::mbOk);
        field.SetValue(0);
        CapoArea->setFocus();
    };
    // Creates DBEdit1 and CapoArea, which the next calls use.
    BuildUi();
    Editor()->SetFocusField(DBEdit1);
    ZeroOnDelete(CapoArea->CodeEdit(), QStringLiteral("COD_AREA"));
    RefreshOnEnter(CapoArea->CodeEdit(), Dati->Agenti);
    FormCreate();
    Ordina(0);
    CodCliIniziale = 0;
    FAgenti = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

bool TFAgenti::eventFilter(QObject *watched, QEvent *event)
{
    // Enter writes the typed area manager before the default button confirms the record; the
    // agent refused as its own manager stops it there, so that the record is not stored cleared.
    if (watched == CapoArea->CodeEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Cleared first, so that a refusal from an earlier change does not block this Enter;
            // Commit runs the handler, which may raise it again.
            m_capoRifiutato = false;
            if (!CapoArea->Commit() || m_capoRifiutato) return true;
        }
    }
    return TFSoggetto::eventFilter(watched, event);
}

TFAgenti::~TFAgenti()
{
    // A newer form may have taken the pointer, and destroying an older one must not clear it.
    if (FAgenti == this) FAgenti = nullptr;
}
