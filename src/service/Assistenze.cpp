/*
 * Builds the window that edits service centres as a master table with a detail grid of
 * intervention types, on top of an inherited code-table form. The constructor works in a fixed
 * order: it opens the supplier table, builds the controls and the detail table, hands that table
 * to the inherited editor, then attaches the row rules and dataset events. From then on a scroll
 * of the master refreshes the logo and the grid's visibility, while focus entering or leaving the
 * grid decides which table the editor follows.
 */
#include "service/Assistenze.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "service/CodiciAssistenza.h"

#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>

TFAssistenze *FAssistenze = nullptr;

namespace service {

void InstallDettAssRules(db::Table &dettAss)
{
    dettAss.OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("VARPERC")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("PREZZO")).SetAsString(QStringLiteral("Acquisto"));
        ds.FieldByName(QStringLiteral("MAGAZZINO"))
            .SetAsInteger(app::SettingInteger(QStringLiteral("MagRif")));
    };
    // A null, zero or negative deposit is refused, and so is text that is not a number, because
    // toInt turns it into 0.
    dettAss.FieldByName(QStringLiteral("MAGAZZINO")).OnValidate = [](db::Field &, const QVariant &valore) {
        if (valore.isNull() || valore.toInt() <= 0)
            throw db::Error(QStringLiteral("Codice magazzino non valido"));
    };
}

} // namespace service

TFAssistenze::TFAssistenze(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("ASSISTENZE"), QStringLiteral("Assistenze"), 91),
      Assistenze(Tabella())
{
    TDati::OpenShared(Dati->Fornitori);
    BuildUi();
    masterdata::RecordEditor *editor = Editor();
    editor->AddDetail(DettAss);
    editor->SetFocusField(DBEdit1);
    FormCreate();
    service::InstallDettAssRules(*DettAss);
    Assistenze->AfterScroll.Add([this](db::Dataset &) { MostraLogo(); });
    // The first centre of an empty list never scrolls: its detail shows as it is inserted and posted.
    for (auto *evento : {&Assistenze->AfterInsert, &Assistenze->AfterPost, &Assistenze->AfterCancel,
                         &Assistenze->AfterDelete})
        evento->Add([this](db::Dataset &) { MostraDettaglio(); });
    // In the detail grid the commands (Ins, Ctrl+Del, the question on leaving a row) work on
    // the centre's intervention types.
    DBGrid2->installEventFilter(this);
    // The scroll handler was attached only after FormCreate, so the row that is current by now is
    // shown by hand.
    MostraLogo();
    FAssistenze = this;
}

TFAssistenze::~TFAssistenze()
{
    // Cleared only while it still points here: if a newer window has taken the global over,
    // closing this one must not blank it.
    if (FAssistenze == this) FAssistenze = nullptr;
}

void TFAssistenze::BuildUi()
{
    Assistenze->SetIndexFieldNames(QStringLiteral("NOME"));
    DettAss = new db::Table(Dati->Database2, QStringLiteral("DETTASS"), this);
    // The index starts with CODICE because the rows are matched to the centre on that field; TIPO
    // then orders the types within one centre.
    DettAss->SetIndexFieldNames(QStringLiteral("CODICE;TIPO"));
    DettAss->SetMasterFields(Assistenze, QStringLiteral("CODICE"));
    DettAss->AddField(QStringLiteral("CODICE")).SetRequired(true).SetVisible(false);
    DettAss->AddField(QStringLiteral("TIPO"))
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Tipo Intervento"));
    DettAss->AddField(QStringLiteral("PREZZO")).SetDisplayLabel(QStringLiteral("Prezzo Base"));
    DettAss->AddField(QStringLiteral("VARPERC")).SetDisplayLabel(QStringLiteral("% Variaz."));
    DettAss->AddField(QStringLiteral("MAGAZZINO")).SetDisplayLabel(QStringLiteral("Mag"));

    QGridLayout *g = RecordLayout();
    DBEdit1 = new ui::DBEdit(Assistenze, QStringLiteral("CODICE"), Panel1);
    DBEdit1->setMaxLength(6);
    ui::AddLabelled(g, 0, 0, QStringLiteral("Codice"), DBEdit1);
    auto *nome = new ui::DBEdit(Assistenze, QStringLiteral("NOME"), Panel1);
    nome->setMaxLength(30);
    ui::AddLabelled(g, 1, 0, QStringLiteral("Nome Assistenza"), nome);
    Fornitore = new ui::DBCodeField(Panel1);
    Fornitore->SetField(Assistenze, QStringLiteral("FORNITORE"));
    Fornitore->SetLookup(Dati->Fornitori, QStringLiteral("FORNITORI"), QStringLiteral("COD_CLI"),
                         QStringLiteral("NOMINATIVO"));
    ui::AddLabelled(g, 2, 0, QStringLiteral("Codice Contabile"), Fornitore);
    auto *lab = new ui::DBEdit(Assistenze, QStringLiteral("CODICELAB"), Panel1);
    lab->setMaxLength(30);
    ui::AddLabelled(g, 3, 0, QStringLiteral("Codice Lab."), lab);
    g->addWidget(new ui::DBCheckBox(QStringLiteral("Crea file referti schede"), Assistenze,
                                    QStringLiteral("CREAREFERTO"), Panel1),
                 4, 1);
    auto *tipo = new ui::DBComboBox(Panel1);
    tipo->SetItems({QStringLiteral("Sony"), QStringLiteral("Kenwood")});
    tipo->SetField(Assistenze, QStringLiteral("TIPOREFERTO"));
    ui::AddLabelled(g, 5, 0, QStringLiteral("Tipo Tracciato"), tipo);
    auto *path = new ui::DBEdit(Assistenze, QStringLiteral("PATHREFERTO"), Panel1);
    path->setMaxLength(30);
    ui::AddLabelled(g, 6, 0, QStringLiteral("Nome File e Posizione"), path);
    auto *logo = new ui::DBEdit(Assistenze, QStringLiteral("LOGO"), Panel1);
    logo->setMaxLength(30);
    ui::AddLabelled(g, 7, 0, QStringLiteral("Nome Logo e Posizione"), logo);
    Sfoglia = new QPushButton(QStringLiteral("&Sfoglia..."), Panel1);
    g->addWidget(Sfoglia, 7, 2);
    connect(Sfoglia, &QPushButton::clicked, this, &TFAssistenze::SfogliaClick);
    Image1 = new QLabel(Panel1);
    Image1->setVisible(false);
    g->addWidget(Image1, 0, 3, 4, 1);

    // The list is read once, while the window is built: a type code added later appears here when
    // the window is opened again.
    QStringList tipi;
    for (const service::Codice &c :
         service::LeggiCodici(service::CartellaCodiciPronta(*Dati), QStringLiteral("TIPOINT")))
        tipi << c.cod;
    DBGrid2 = new ui::DBGrid(Panel1);
    DBGrid2->SetDataset(DettAss);
    ui::GridOptions opzioni;
    opzioni.editing = true;
    opzioni.autoEdit = true;
    opzioni.appending = true;
    DBGrid2->SetOptions(opzioni);
    // The third element of a column is its pick list. The PREZZO choices include "Acquisto", the
    // text InstallDettAssRules gives to a new row, so the two places have to change together.
    DBGrid2->SetColumns(
        {{QStringLiteral("TIPO"), QStringLiteral("Tipo Intervento"), tipi},
         {QStringLiteral("PREZZO"),
          QStringLiteral("Prezzo Base"),
          {QStringLiteral("Acquisto"), QStringLiteral("Vendita"), QStringLiteral("Rimborso")}},
         {QStringLiteral("VARPERC"), QStringLiteral("% Variaz.")},
         {QStringLiteral("MAGAZZINO"), QStringLiteral("Mag")}});
    g->addWidget(DBGrid2, 8, 0, 1, 4);
    g->setRowStretch(8, 1);

    DBGrid1->SetColumns({{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                         {QStringLiteral("NOME"), QStringLiteral("Nome Assistenza")}});
}

bool TFAssistenze::eventFilter(QObject *watched, QEvent *event)
{
    // The editor follows the detail table only while its grid has the focus; without the switch
    // back, commands given from the centre's own fields would still act on intervention types. The
    // event itself goes on to the inherited filter.
    if (watched == DBGrid2 && event->type() == QEvent::FocusIn) Editor()->FollowDataset(DettAss);
    if (watched == DBGrid2 && event->type() == QEvent::FocusOut) Editor()->FollowDataset(Assistenze);
    return TFCodeTable::eventFilter(watched, event);
}

void TFAssistenze::MostraDettaglio()
{
    // A centre without a code has nothing to attach types to, so the grid is hidden on an empty
    // list. Insert is tested as well because a centre being added has no CODICE until one is
    // typed.
    DBGrid2->setVisible(!Assistenze->FieldByName(QStringLiteral("CODICE")).AsString().isEmpty() ||
                        Assistenze->State() == db::DataSetState::Insert);
}

void TFAssistenze::MostraLogo()
{
    MostraDettaglio();
    const QString file = Assistenze->FieldByName(QStringLiteral("LOGO")).AsString();
    const QImage logo = file.isEmpty() ? QImage() : QImageReader(file).read();
    // A logo that cannot be read is simply not shown.
    Image1->setVisible(!logo.isNull());
    // The picture is fitted into 120 by 60 with its proportions kept: 400 by 100 becomes 120 by
    // 30, and 30 by 30 is enlarged to 60 by 60.
    if (!logo.isNull()) Image1->setPixmap(QPixmap::fromImage(logo.scaled(120, 60, Qt::KeepAspectRatio)));
}

void TFAssistenze::SfogliaClick()
{
    QString path;
    if (!ui::OpenFileName(QStringLiteral("Apri"),
                          QStringLiteral("File Grafici (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf);;Tutti (*.*)"),
                          path))
        return;
    // Only a table at rest is put into edit; during an insert or an edit already begun, the path
    // joins the pending changes.
    if (Assistenze->State() == db::DataSetState::Browse) Assistenze->Edit();
    Assistenze->FieldByName(QStringLiteral("LOGO")).SetAsString(path);
    // Setting a field is not a scroll, so the preview is refreshed by hand.
    MostraLogo();
}
