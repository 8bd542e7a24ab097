// The label window's page "Layout Disponibili": the layouts (FORMATI) edited in the main
// connection's shared transaction, as the other editors do.

#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"
#include "pos/Battenti.h"

#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pos {

// Builds the page once: table first, then the data-bound controls, then the plain ones, then the
// connections. The table is created here but not opened, which is why the handlers that read the
// current row test Active() and IsEmpty() before touching a field.
void TFBattenti::BuildFormati(QWidget *pagina)
{
    Formati = new db::Table(Dati->Database2, QStringLiteral("FORMATI"), this);
    Formati->SetIndexFieldNames(QStringLiteral("Tipo"));
    // A format may print one price only: 0 stands for no second list.
    app::RegolaListino(Formati->AddField(QStringLiteral("LISTINO1")));
    app::RegolaListino(Formati->AddField(QStringLiteral("LISTINO2")), app::kListinoOZero);

    auto *principale = new QHBoxLayout(pagina);
    auto *campi = new QFormLayout;
    // Each call appends a row to the form, so the order of the calls below is the order on screen.
    // The lambda captures by reference and must not outlive this function; the connections further
    // down therefore don't use it.
    const auto edit = [&](const QString &etichetta, const QString &campo) {
        auto *e = new ui::DBEdit(Formati, campo, pagina);
        campi->addRow(etichetta, e);
        return e;
    };
    const auto combo = [&](const QString &etichetta, const QString &campo, const QStringList &voci) {
        auto *c = new ui::DBComboBox(pagina);
        c->SetItems(voci);
        c->SetField(Formati, campo);
        campi->addRow(etichetta, c);
        return c;
    };
    EditTipo = edit(QStringLiteral("Tipo"), QStringLiteral("TIPO"));
    // MostraFormato compares FAMIGLIA with the literal "Note" to decide whether the font button
    // shows, so changing that entry here means changing it there as well.
    ComboFamiglia =
        combo(QStringLiteral("Famiglia"), QStringLiteral("FAMIGLIA"),
              {QStringLiteral("Battente"), QStringLiteral("Etichetta"), QStringLiteral("Offerta"),
               QStringLiteral("Locandina"), QStringLiteral("FuoriBanco"), QStringLiteral("Segnacolli"),
               QStringLiteral("Note"), QStringLiteral("Blister"), QStringLiteral("Catalogo")});
    EditLarghezzaPagina = edit(QStringLiteral("Larghezza Pagina"), QStringLiteral("LARGHEZZAPAGINA"));
    EditAltezzaPagina = edit(QStringLiteral("Altezza Pagina"), QStringLiteral("ALTEZZAPAGINA"));
    EditColonne = edit(QStringLiteral("Numero Colonne"), QStringLiteral("NUMEROCOLONNE"));
    EditAltezzaEtichette = edit(QStringLiteral("Altezza Etichette"), QStringLiteral("ALTEZZAETICHETTE"));
    EditMargineAlto = edit(QStringLiteral("Margine Alto"), QStringLiteral("MARGINEALTO"));
    EditMargineBasso = edit(QStringLiteral("Margine Basso"), QStringLiteral("MARGINEBASSO"));
    EditMargineSinistro = edit(QStringLiteral("Margine Sinistro"), QStringLiteral("MARGINESINISTRO"));
    EditMargineDestro = edit(QStringLiteral("Margine Destro"), QStringLiteral("MARGINEDESTRO"));
    EditSpazioColonne = edit(QStringLiteral("Spazio Colonne"), QStringLiteral("SPAZIOCOLONNE"));
    EditListino1 = edit(QStringLiteral("1° Prezzo"), QStringLiteral("LISTINO1"));
    EditListino2 = edit(QStringLiteral("2° Prezzo"), QStringLiteral("LISTINO2"));
    ComboBarre = combo(QStringLiteral("Codice a Barre"), QStringLiteral("TIPOBARRE"),
                       {QStringLiteral("<Standard>"), QStringLiteral("EAN"), QStringLiteral("VUQ")});
    ComboCodice = combo(QStringLiteral("Codice Alfanumerico"), QStringLiteral("TIPOCODICE"),
                        {QStringLiteral("<Standard>"), QStringLiteral("Gruppo"), QStringLiteral("INTERNO"),
                         QStringLiteral("EAN"), QStringLiteral("VUQ")});
    auto *varia = new ui::DBCheckBox(QStringLiteral("Varia colore in offerta"), pagina);
    varia->SetField(Formati, QStringLiteral("VARIACOLORE"));
    CheckVariaColore = varia;
    campi->addRow(QString(), varia);

    auto *logo = new QHBoxLayout;
    EditLogo = new ui::DBEdit(Formati, QStringLiteral("LOGO"), pagina);
    ButtonLogo = new QPushButton(QStringLiteral("..."), pagina);
    logo->addWidget(EditLogo, 1);
    logo->addWidget(ButtonLogo);
    campi->addRow(QStringLiteral("Logo"), logo);
    SpinLogoLarghezza = new QSpinBox(pagina);
    // QSpinBox clamps to its range: a stored width of 0 shows as 30 and one of 250 as 200. The
    // lower limits, 30 and 20, are also what MostraFormato shows when there is no row.
    SpinLogoLarghezza->setRange(30, 200);
    SpinLogoAltezza = new QSpinBox(pagina);
    SpinLogoAltezza->setRange(20, 200);
    // The step of 5 applies to the arrows and the wheel only; a typed value such as 63 is accepted
    // as it is.
    for (QSpinBox *spin : {SpinLogoLarghezza, SpinLogoAltezza})
        spin->setSingleStep(5);
    auto *misure = new QHBoxLayout;
    misure->addWidget(SpinLogoLarghezza);
    misure->addWidget(new QLabel(QStringLiteral("x"), pagina));
    misure->addWidget(SpinLogoAltezza);
    campi->addRow(QStringLiteral("Dimensioni Logo"), misure);
    ButtonCarattere = new QPushButton(QStringLiteral("Ca&rattere"), pagina);
    campi->addRow(QString(), ButtonCarattere);

    auto *pulsanti = new QHBoxLayout;
    ButtonRegistra = new QPushButton(QStringLiteral("&Registra"), pagina);
    ButtonAnnulla = new QPushButton(QStringLiteral("&Annulla"), pagina);
    ButtonPredefinito = new QPushButton(QStringLiteral("Prede&finito"), pagina);
    for (QPushButton *b : {ButtonRegistra, ButtonAnnulla, ButtonPredefinito})
        pulsanti->addWidget(b);
    campi->addRow(pulsanti);
    principale->addLayout(campi, 2);
    ListaLayout = new QListWidget(pagina);
    principale->addWidget(ListaLayout, 1);

    connect(ButtonPredefinito, &QPushButton::clicked, this, &TFBattenti::PredefinitoClick);
    connect(ButtonRegistra, &QPushButton::clicked, this, &TFBattenti::RegistraClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &TFBattenti::AnnullaClick);
    connect(ButtonLogo, &QPushButton::clicked, this, &TFBattenti::LogoClick);
    connect(ButtonCarattere, &QPushButton::clicked, this, &TFBattenti::CarattereClick);
    // The spins are not data-bound, so this writes their value into the field by hand. Edit is
    // called only from Browse, so that an edit or insert already under way simply goes on.
    // MostraFormato blocks the spins' signals, which leaves changes made by the user as the ones
    // that arrive here.
    const auto scriviMisura = [this](const char *campo, int valore) {
        if (!Formati->Active() || Formati->IsEmpty()) return;
        ui::Guarded([&] {
            if (Formati->State() == db::DataSetState::Browse) Formati->Edit();
            Formati->FieldByName(QString::fromLatin1(campo)).SetValue(valore);
        });
    };
    // The helper is captured by value because it is a local: the connection lives on after
    // BuildFormati has returned, and a reference to it would dangle.
    connect(SpinLogoLarghezza, &QSpinBox::valueChanged, this,
            [scriviMisura](int v) { scriviMisura("LOGOLARGHEZZA", v); });
    connect(SpinLogoAltezza, &QSpinBox::valueChanged, this,
            [scriviMisura](int v) { scriviMisura("LOGOALTEZZA", v); });
    // Set last, since MostraFormato uses the two spins and the font button, which must exist by
    // the first scroll.
    Formati->AfterScroll = [this](db::Dataset &) { MostraFormato(); };
}

// The spins and the font button follow the current row.
void TFBattenti::MostraFormato()
{
    const bool riga = Formati->Active() && !Formati->IsEmpty();
    // Without the blockers setValue would emit valueChanged, and scriviMisura would put the row in
    // edit and write to it merely because it was displayed. A stored 0 is shown as 30 yet stays 0
    // in the field until the user changes the spin.
    QSignalBlocker larghezza(SpinLogoLarghezza), altezza(SpinLogoAltezza);
    SpinLogoLarghezza->setValue(riga ? Formati->FieldByName(QStringLiteral("LOGOLARGHEZZA")).AsInteger()
                                     : 30);
    SpinLogoAltezza->setValue(riga ? Formati->FieldByName(QStringLiteral("LOGOALTEZZA")).AsInteger() : 20);
    // The font belongs to the "Note" family alone. With no row the first operand is false and the
    // field is not read.
    ButtonCarattere->setVisible(riga && Formati->FieldByName(QStringLiteral("FAMIGLIA")).AsString() ==
                                            QLatin1String("Note"));
}

// Moves the table to the layout chosen in ComboTipo, whose item data is a list with the TIPO value
// in first place. With no current item the data is an invalid QVariant, the list comes out empty
// and nothing moves.
void TFBattenti::PosizionaFormato()
{
    const QVariantList formato = ComboTipo->currentData().toList();
    if (formato.isEmpty() || !Formati->Active()) return;
    ui::Guarded([&] {
        // Leaving a layout posts its edits into the transaction, where "&Registra" commits them and
        // "&Annulla" or "&Esci" rolls them back.
        for (ui::DBEdit *e : findChildren<ui::DBEdit *>())
            e->Commit();
        // The editors are committed before this test so that text still being typed is part of
        // what gets posted. If Post throws, the rest of the lambda is skipped: the Locate does not
        // run and the cursor stays on the row that was refused.
        if (Formati->State() != db::DataSetState::Browse) Formati->Post();
        Formati->Locate(QStringLiteral("TIPO"), formato[0]);
        // The row goes into edit at once, so leaving it later finds a state other than Browse and
        // posts it, even if nothing was changed.
        if (!Formati->IsEmpty()) Formati->Edit();
    });
    // Called outside the guarded block, so the spins and the font button match the current row
    // also when the move failed or no scroll took place.
    MostraFormato();
}

// Stores the path of the picture in LOGO, not the picture itself. The present path is handed to
// the dialog, which puts the chosen one in the same variable; on cancel the field is left alone.
void TFBattenti::LogoClick()
{
    if (!Formati->Active() || Formati->IsEmpty()) return;
    QString percorso = Formati->FieldByName(QStringLiteral("LOGO")).AsString();
    if (!ui::OpenFileName(QStringLiteral("Logo"),
                          QStringLiteral("Files Immagini (*.bmp *.wmf *.ico);;Tutti (*.*)"), percorso))
        return;
    ui::Guarded([&] {
        if (Formati->State() == db::DataSetState::Browse) Formati->Edit();
        Formati->FieldByName(QStringLiteral("LOGO")).SetValue(percorso);
    });
}

void TFBattenti::CarattereClick()
{
    if (!Formati->Active() || Formati->IsEmpty()) return;
    QFontDialog dialogo(this);
    QFont carattere(Formati->FieldByName(QStringLiteral("CARATTERE")).AsString());
    const int dimensione = Formati->FieldByName(QStringLiteral("DIMENSIONE")).AsInteger();
    // A point size must be above 0 for Qt, so a layout with no size yet keeps the default size of
    // QFont.
    if (dimensione > 0) carattere.setPointSize(dimensione);
    dialogo.setCurrentFont(carattere);
    if (ui::ShowModal(&dialogo) != QDialog::Accepted) return;
    // Two properties of the chosen font go into the row, the family and the point size. They are
    // read back the same way when the dialog is next opened.
    const QFont scelto = dialogo.selectedFont();
    ui::Guarded([&] {
        if (Formati->State() == db::DataSetState::Browse) Formati->Edit();
        Formati->FieldByName(QStringLiteral("CARATTERE")).SetValue(scelto.family());
        Formati->FieldByName(QStringLiteral("DIMENSIONE")).SetValue(scelto.pointSize());
    });
}

// Commits the editors first, since a click on the button may find text not yet in the row, then
// confirms and rereads within one guarded block. An exception at any step leaves `fatto` false,
// and the layout list is then not reloaded.
void TFBattenti::RegistraClick()
{
    const bool fatto = ui::Guarded([&] {
        for (ui::DBEdit *e : findChildren<ui::DBEdit *>())
            e->Commit();
        masterdata::EditingSession sessione(*Dati->Database2);
        sessione.Conferma({Formati});
        // Then as "&Annulla": the layouts read again in a new transaction.
        sessione.Annulla({Formati});
    });
    if (fatto) CaricaLayout();
}

void TFBattenti::AnnullaClick()
{
    // The session is a temporary that lives until the end of this statement. Unlike after
    // RegistraClick, the list is reloaded whatever the outcome.
    ui::Guarded([&] { masterdata::EditingSession(*Dati->Database2).Annulla({Formati}); });
    CaricaLayout();
}

void TFBattenti::EsciClick()
{
    // The result of the guarded call is not looked at: the window closes even when giving up the
    // edits reported an error.
    ui::Guarded([&] { masterdata::EditingSession(*Dati->Database2).Esci({Formati}); });
    close();
}

} // namespace pos
