// Passing over a stored record changes nothing: in every window the commands open, on the company
// in use, Tab and Shift+Tab through every field and grid cell, then the window's confirm button (or
// its leave): the company's tables and the workstation's tables hold what they held, value for
// value.

#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/Registrations.h"

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "shell/Subsystems.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QMap>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <gtest/gtest.h>

using test::StartupTest;

namespace {

// Tables whose rows say when and where the program ran, not what the clerk stored.
bool Traccia(const QString &tabella)
{
    static const QStringList tracce = {QStringLiteral("LOG"), QStringLiteral("ACCESSI"),
                                       QStringLiteral("SESSIONI"), QStringLiteral("FINESTRE")};
    return tracce.contains(tabella.toUpper());
}

// A fingerprint of every row of every table of the connection, by table.
QMap<QString, QByteArray> Impronte(db::Database &database, const QString &elenco)
{
    QMap<QString, QByteArray> impronte;
    QStringList tabelle;
    for (QSqlQuery q = database.Run(elenco); q.next();)
        tabelle << q.value(0).toString().trimmed();
    for (const QString &tabella : tabelle) {
        if (Traccia(tabella)) continue;
        QCryptographicHash hash(QCryptographicHash::Sha1);
        QStringList righe;
        for (QSqlQuery q = database.Run(QStringLiteral("SELECT * FROM \"%1\"").arg(tabella)); q.next();) {
            QStringList valori;
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                valori << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            righe << valori.join(QChar(0x1f));
        }
        righe.sort(); // the order a table without ORDER BY gives is not a change
        for (const QString &riga : righe)
            hash.addData(riga.toUtf8());
        impronte.insert(tabella, hash.result());
    }
    return impronte;
}

QMap<QString, QByteArray> Azienda()
{
    return Impronte(
        *Dati->Database1,
        QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "AND RDB$VIEW_BLR IS NULL AND RDB$RELATION_TYPE = 0"));
}

QMap<QString, QByteArray> Postazione()
{
    return Impronte(
        *Dati->Database3,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
}

QStringList Cambiate(const QMap<QString, QByteArray> &prima, const QMap<QString, QByteArray> &dopo)
{
    QStringList cambiate;
    for (auto it = dopo.begin(); it != dopo.end(); ++it)
        if (prima.value(it.key()) != it.value()) cambiate << it.key();
    for (auto it = prima.begin(); it != prima.end(); ++it)
        if (!dopo.contains(it.key())) cambiate << it.key();
    return cambiate;
}

QAbstractButton *Conferma(QWidget &window)
{
    static const QStringList testi = {QStringLiteral("&Conferma"), QStringLiteral("Conferma"),
                                      QStringLiteral("&OK"),       QStringLiteral("OK"),
                                      QStringLiteral("&Registra"), QStringLiteral("A&pplica"),
                                      QStringLiteral("&Applica")};
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        if (button->isVisible() && button->isEnabled() && testi.contains(button->text())) return button;
    return nullptr;
}

// Tab, then Shift+Tab, as many times as the window has fields and cells (bounded), with no key that
// types: each stop is only passed over.
void Passa(QWidget &window)
{
    QPointer<QWidget> guard(&window);
    for (const Qt::KeyboardModifiers verso : {Qt::NoModifier, Qt::ShiftModifier}) {
        for (int passo = 0; passo < 120; ++passo) {
            if (guard.isNull() || !guard->isVisible() || !guard->isActiveWindow()) return;
            QWidget *focus = QApplication::focusWidget();
            if (focus == nullptr || focus->window() != guard.data()) return;
            QTest::keyClick(focus, Qt::Key_Tab, verso);
            QApplication::processEvents();
        }
    }
}

QString Prova(QWidget &window)
{
    {
        ui::DialogScript opening; // what a window asks as it opens
        for (int i = 0; i < 4; ++i)
            opening.Answer(ui::mrCancel);
        QApplication::processEvents();
    }
    QPointer<QWidget> guard(&window);
    if (guard.isNull() || !guard->isVisible()) return {};
    const QString nome = QString::fromLatin1(window.metaObject()->className());
    const auto azienda = Azienda();
    const auto postazione = Postazione();
    ui::DialogScript script; // every question answered "Annulla", every input cancelled
    for (int i = 0; i < 12; ++i)
        script.Answer(ui::mrCancel);
    const auto chiudi = qScopeGuard([&guard] {
        if (!guard.isNull() && guard->isVisible()) {
            ui::DialogScript closing;
            for (int i = 0; i < 6; ++i)
                closing.Answer(ui::mrNo);
            guard->close();
            QApplication::processEvents();
        }
    });
    if (!test::Activated(&window)) return {};
    Passa(window);
    if (!guard.isNull() && guard->isVisible()) {
        if (QAbstractButton *conferma = Conferma(window)) {
            QTest::mouseClick(conferma, Qt::LeftButton);
            QApplication::processEvents();
        }
    }
    if (!guard.isNull() && guard->isVisible()) {
        ui::DialogScript closing;
        for (int i = 0; i < 6; ++i)
            closing.Answer(ui::mrNo);
        guard->close();
        QApplication::processEvents();
    }
    QStringList cambiate = Cambiate(azienda, Azienda());
    for (const QString &tabella : Cambiate(postazione, Postazione()))
        cambiate << QStringLiteral("Local.") + tabella;
    if (cambiate.isEmpty()) return {};
    return nome + QStringLiteral(": ") + cambiate.join(u',');
}

} // namespace

TEST_F(StartupTest, PassingOverEveryFieldChangesNothingStored)
{
    PrepareCompanyInUse();
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    QStringList errors, found;
    const int aperte = test::ForEveryCommandWindow(
        [&](QWidget &window) {
            QString trovato;
            try {
                trovato = Prova(window);
            } catch (const std::exception &error) {
                trovato = QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(": ") +
                          QString::fromUtf8(error.what());
            }
            if (!trovato.isEmpty()) found << trovato;
        },
        errors);
    EXPECT_GT(aperte, 50);
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(found, QStringList());
}
