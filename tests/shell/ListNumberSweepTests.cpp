// Every field that names a sale price list, in every window the commands open, takes only the lists
// the company holds: from 1 to its highest list (one more where the field writes prices into its
// list and so may open the next one), 0 only where it stands for "no list" or list 1. A refusal
// names the field, and a value refused is never stored.
#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/Registrations.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/Main.h"
#include "shell/Subsystems.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

namespace {

// The columns that hold a sale list's number, wherever a window binds them.
const QStringList kColonneListino{
    QStringLiteral("LISTINO"),           QStringLiteral("LISTINO1"),         QStringLiteral("LISTINO2"),
    QStringLiteral("LISTINOPUBBLICO"),   QStringLiteral("LISTINOTECNICO"),   QStringLiteral("HOSTLISTINO"),
    QStringLiteral("AFFILIATOACQUISTO"), QStringLiteral("AFFILIATOVENDITA"), QStringLiteral("LISTINOAGENTE1"),
    QStringLiteral("LISTINOAGENTE2"),    QStringLiteral("LISTINOAGENTE3"),
};
// The captions of plain fields that take a list's number.
const QStringList kDidascalieListino{QStringLiteral("Listino"), QStringLiteral("Scrivi su Listino"),
                                     QStringLiteral("Listini"), QStringLiteral("Listino (0=default)")};

// What a field may take besides 1 to the company's highest list, by "window / caption" or by column.
struct Eccezione {
    const char *campo;
    bool zero;  // 0 stands for "no list" or list 1
    bool nuovo; // the field writes prices, so it may open the next list
};
const Eccezione kEccezioni[] = {
    {"Manutenzione Listini Vendita / Listino", true, false},
    {"Manutenzione Listini Vendita / Scrivi su Listino", true, true},
    {"Gestione Anagrafica Articoli / Listino", false, true},
    {"Invio Aggiornamenti / Listino", true, false},
    {"Aggiornamento Database Articoli / Listino (0=default)", true, true},
    {"LISTINO2", true, false},
    {"LISTINOPUBBLICO", false, true},
    {"LISTINOTECNICO", false, true},
    {"LISTINOAGENTE1", false, true},
    {"LISTINOAGENTE2", true, true},
    {"LISTINOAGENTE3", true, true},
    {"AFFILIATOACQUISTO", true, true},
    {"AFFILIATOVENDITA", true, true},
};

int ListiniDellAzienda()
{
    QSqlQuery q = Dati->Database2->Run(QStringLiteral("select max(listino) from listcli"));
    return std::max(1, db::Avanti(q) ? q.value(0).toInt() : 0);
}

QString NameOf(const QWidget &field)
{
    const QString caption = ui::CaptionOf(field);
    return caption.isEmpty() ? field.accessibleName() : caption;
}

QString ColumnOf(const QLineEdit &edit)
{
    const auto *bound = qobject_cast<const ui::DBEdit *>(&edit);
    const db::Field *field = bound != nullptr ? bound->GetField() : nullptr;
    if (field == nullptr) return QString();
    const bool whole =
        field->DataType() == db::FieldType::SmallInt || field->DataType() == db::FieldType::Integer;
    return whole ? field->FieldName().toUpper() : QString();
}

struct Sweep {
    int listini = 1;
    QStringList reached, faults;

    Eccezione Uso(const QString &where, const QString &column) const
    {
        for (const Eccezione &e : kEccezioni)
            if (where == QString::fromUtf8(e.campo) || column == QString::fromUtf8(e.campo)) return e;
        return {"", false, false};
    }

    static bool Reach(QWidget &window, QWidget *field)
    {
        if (!test::ShowPage(*field) || !field->isEnabled() || !test::Activated(&window)) return false;
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        return field->hasFocus();
    }

    // Types `typed` and leaves by Tab: the message shown, or nothing; "" when typing reached
    // nothing (a record that cannot be edited, keys the field does not take).
    static std::optional<QString> Leave(QLineEdit *edit, const QString &typed, bool &typedWhole)
    {
        ui::DialogScript script;
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        typedWhole = edit->text().trimmed() == typed;
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
        if (script.Shown().empty()) return std::nullopt;
        return script.Last().text;
    }

    // A record's field the clerk types into once its record is in edit (or a new one, where
    // there is none).
    static void Modify(QLineEdit *edit)
    {
        auto *bound = qobject_cast<ui::DBEdit *>(edit);
        if (bound == nullptr || bound->GetField() == nullptr) return;
        db::Dataset *data = bound->GetField()->DataSet();
        if (data->State() != db::DataSetState::Browse) return;
        try {
            if (data->IsEmpty())
                data->Append();
            else
                data->Edit();
        } catch (const std::exception &) {
            return;
        }
        QApplication::processEvents();
    }

    static void Undo(QLineEdit *edit, const QString &kept)
    {
        if (auto *bound = qobject_cast<ui::DBEdit *>(edit);
            bound != nullptr && bound->GetField() != nullptr) {
            db::Dataset *data = bound->GetField()->DataSet();
            if (data->State() == db::DataSetState::Edit || data->State() == db::DataSetState::Insert)
                data->Cancel();
        }
        edit->setText(kept);
        QApplication::processEvents();
    }

    void Probe(QWidget &window, QLineEdit *edit, const QString &column)
    {
        if (!edit->isVisible() && !test::ShowPage(*edit)) return;
        if (edit->isReadOnly()) Modify(edit);
        if (edit->isReadOnly() || !Reach(window, edit)) return;
        const QString caption = NameOf(*edit);
        const QString where = window.windowTitle().trimmed() + QStringLiteral(" / ") + caption;
        const Eccezione uso = Uso(where, column);
        const int ultimo = listini + (uso.nuovo ? 1 : 0);
        QStringList wrong{QStringLiteral("-2"), QString::number(ultimo + 1)};
        QStringList right{QStringLiteral("1"), QString::number(ultimo)};
        (uso.zero ? right : wrong) << QStringLiteral("0");
        const QString kept = edit->text();
        bool any = false;
        for (const QString &typed : wrong) {
            // Typing what the field holds changes nothing.
            if (typed == kept.trimmed()) continue;
            bool whole = false;
            const std::optional<QString> shown = Leave(edit, typed, whole);
            if (whole) any = true;
            if (whole && !shown)
                faults << where + QStringLiteral(": '") + typed + QStringLiteral("' taken");
            else if (shown && !shown->contains(QLatin1Char('\'') + caption + QLatin1Char('\'')))
                faults << where + QStringLiteral(": '") + typed + QStringLiteral("' refused as ") + *shown;
            Undo(edit, kept);
            if (!Reach(window, edit)) return;
        }
        for (const QString &typed : right) {
            bool whole = false;
            const std::optional<QString> shown = Leave(edit, typed, whole);
            if (whole && shown)
                faults << where + QStringLiteral(": '") + typed + QStringLiteral("' refused: ") + *shown;
            Undo(edit, kept);
            if (!Reach(window, edit)) return;
        }
        if (any) reached << where;
    }

    void Probe(QWidget &window, QSpinBox *spin)
    {
        if (!Reach(window, spin)) return;
        const QString caption = NameOf(*spin);
        const QString where = window.windowTitle().trimmed() + QStringLiteral(" / ") + caption;
        const int kept = spin->value();
        for (const int typed : {-2, 0, listini + 1, 1}) {
            ui::DialogScript script;
            spin->selectAll();
            QTest::keyClicks(spin, QString::number(typed));
            QTest::keyClick(spin, Qt::Key_Tab);
            QApplication::processEvents();
            const bool refused = !script.Shown().empty() &&
                                 script.Last().text.contains(QLatin1Char('\'') + caption + QLatin1Char('\''));
            const bool lista = typed >= 1 && typed <= listini;
            if (spin->value() == typed && !lista && !refused)
                faults << where + QStringLiteral(": '%1' taken").arg(typed);
            if (lista && !script.Shown().empty())
                faults << where + QStringLiteral(": '%1' refused: ").arg(typed) + script.Last().text;
            spin->setValue(kept);
            if (!Reach(window, spin)) return;
        }
        reached << where;
    }

    void Scan(QWidget &window)
    {
        for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
            if (!test::OwnField(*edit)) continue;
            const QString column = ColumnOf(*edit);
            if (kColonneListino.contains(column) ||
                (column.isEmpty() && qobject_cast<ui::DBEdit *>(edit) == nullptr &&
                 kDidascalieListino.contains(NameOf(*edit))))
                Probe(window, edit, column);
        }
        for (QSpinBox *spin : window.findChildren<QSpinBox *>())
            if (kDidascalieListino.contains(NameOf(*spin))) Probe(window, spin);
    }
};

using test::StartupTest;

void TakesOnlyTheListsThereAre(StartupTest &t, const QStringList &expected)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(t.Start(), shell::ExitOk);
    Sweep sweep;
    sweep.listini = ListiniDellAzienda();
    QStringList errors;
    test::ForEveryCommandWindow([&](QWidget &window) { sweep.Scan(window); }, errors);
    EXPECT_EQ(errors, QStringList());
    sweep.faults.removeDuplicates();
    EXPECT_EQ(sweep.faults.join(QLatin1Char('\n')).toStdString(), "");
    sweep.reached.removeDuplicates();
    sweep.reached.sort();
    // A field named " / caption" stands in a window whose title follows the record it shows.
    for (const QString &field : expected)
        EXPECT_TRUE(std::any_of(sweep.reached.begin(), sweep.reached.end(),
                                [&](const QString &r) {
                                    return r == field ||
                                           (field.startsWith(QStringLiteral(" / ")) && r.endsWith(field));
                                }))
            << field.toStdString() << " not reached; reached:\n"
            << sweep.reached.join(QLatin1Char('\n')).toStdString();
}

// What each company shows: the windows of both, and on the company in use the agreements (a
// record to edit) and the settings' pages of the web shop and the group, which show only where
// those are in use.
const QStringList kOvunque{
    QStringLiteral("Anagrafica Articoli / Listino"),
    QStringLiteral("Anagrafica Clienti / Listino"),
    QStringLiteral("Anagrafica Fornitori / Listino"),
    QStringLiteral("Configurazione Sistema / Listini dedicati ad Agenti e Rappresentanti"),
    QString::fromUtf8("Configurazione Sistema / Listini dedicati ad Agenti e Rappresentanti (2°)"),
    QString::fromUtf8("Configurazione Sistema / Listini dedicati ad Agenti e Rappresentanti (3°)"),
    QStringLiteral("Configurazione Sistema / Pubblico"),
    QStringLiteral("Configurazione Sistema / Tecnico"),
    QStringLiteral("Esplora Catalogo / Listino"),
    QStringLiteral("Invio Aggiornamenti / Listino"),
    QStringLiteral("Manutenzione Listini Vendita / Listino"),
    QStringLiteral("Manutenzione Listini Vendita / Scrivi su Listino"),
    QStringLiteral("Modelli Documenti / Listino"),
    QString::fromUtf8(" / 1° Prezzo"),
    QString::fromUtf8(" / 2° Prezzo"),
};

} // namespace

TEST_F(StartupTest, EveryListNumberFieldTakesOnlyTheListsThereAre)
{
    TakesOnlyTheListsThereAre(*this, kOvunque);
}

// Lists 1 and 2 hold prices: list 3 is no list, except where prices are written into it.
TEST_F(StartupTest, EveryListNumberFieldTakesOnlyTheListsThereAreOnTheCompanyInUse)
{
    PrepareCompanyInUse();
    ExecOnCompany(QStringLiteral("UPDATE PUNTATORI SET GESTIONECOMMERCIO = 'S', GESTIONEAFFILIATI = 'S'"));
    TakesOnlyTheListsThereAre(
        *this, kOvunque + QStringList{QStringLiteral("Condizioni di Vendita / Listino"),
                                      QStringLiteral("Configurazione Sistema / Listini di riferimento per "
                                                     "aggiornamento:   Acquisto"),
                                      QStringLiteral("Configurazione Sistema / Listino"),
                                      QStringLiteral("Configurazione Sistema / Vendita")});
}
