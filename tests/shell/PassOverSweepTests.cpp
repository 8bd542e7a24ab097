// Passing over a stored record changes nothing: in every window the commands open, on the company
// in use, Tab and Shift+Tab through every field and grid cell, then the window's confirm button (or
// its leave): the company's tables and the workstation's tables hold what they held, value for
// value.

#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/Istantanea.h"
#include "support/Registrations.h"

#include "app/Dati.h"
#include "platform/db/Alias.h"
#include "platform/db/Avanti.h"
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

#include <iostream>

using test::StartupTest;

namespace {

// A fingerprint of every row of every table of the workstation's file, by table.
QMap<QString, QByteArray> Postazione()
{
    db::Database &database = *Dati->Database3;
    QMap<QString, QByteArray> impronte;
    QStringList tabelle;
    QSqlQuery elenco = database.Run(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    while (db::Avanti(elenco))
        tabelle << elenco.value(0).toString();
    for (const QString &tabella : tabelle) {
        QStringList righe;
        QSqlQuery q = database.Run(QStringLiteral("SELECT * FROM \"%1\"").arg(tabella));
        while (db::Avanti(q)) {
            QStringList valori;
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                valori << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            righe << valori.join(QChar(0x1f));
        }
        righe.sort(); // the order a table without ORDER BY gives is not a change
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const QString &riga : righe)
            hash.addData(riga.toUtf8());
        impronte.insert(tabella, hash.result());
    }
    return impronte;
}

// The workstation's tables that hold other rows after than before. A table that is there only before
// or only after is a window's own working copy, made as it opens and dropped as it closes.
QStringList Cambiate(const QMap<QString, QByteArray> &prima, const QMap<QString, QByteArray> &dopo)
{
    QStringList cambiate;
    for (auto it = dopo.begin(); it != dopo.end(); ++it)
        if (prima.contains(it.key()) && prima.value(it.key()) != it.value()) cambiate << it.key();
    return cambiate;
}

QAbstractButton *Conferma(QWidget &window)
{
    // Not "&Registra": a window that registers opens on a new document, not on a stored one; nor
    // the print manager's "OK", which prints.
    static const QStringList testi = {QStringLiteral("&Conferma"), QStringLiteral("Conferma"),
                                      QStringLiteral("&OK"),       QStringLiteral("OK"),
                                      QStringLiteral("A&pplica"),  QStringLiteral("&Applica")};
    if (QString::fromLatin1(window.metaObject()->className()) == QLatin1String("TQRDialog")) return nullptr;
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

// `osservatore`: a connection of its own to the company, which reads what is committed.
QString Prova(QWidget &window, db::Database &osservatore)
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
    const test::Istantanea azienda = test::Fotografa(osservatore);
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
    QStringList cambiate = test::TabelleDiverse(azienda, test::Fotografa(osservatore));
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
    db::Database osservatore(QStringLiteral("PassOverObserver"));
    osservatore.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
    osservatore.Open();
    QStringList errors, found;
    const int aperte = test::ForEveryCommandWindow(
        [&](QWidget &window) {
            QString trovato;
            try {
                trovato = Prova(window, osservatore);
            } catch (const std::exception &error) {
                trovato = QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(": ") +
                          QString::fromUtf8(error.what());
            } catch (...) {
                trovato = QString::fromLatin1(window.metaObject()->className()) +
                          QStringLiteral(": eccezione non standard");
            }
            if (!trovato.isEmpty()) found << trovato;
        },
        errors);
    // Known and not mended yet: confirming these windows unchanged still writes a row (the article
    // of "Anagrafica Articoli"; the settings row of "Configurazione" and of two windows that keep
    // their choices there). Shown for the record; any other window fails.
    static const QStringList note = {QStringLiteral("TFArticoli"), QStringLiteral("TConfigura"),
                                     QStringLiteral("orders::TFDifferita"), QStringLiteral("TFModPrima")};
    QStringList nuove;
    for (const QString &f : std::as_const(found)) {
        if (note.contains(f.section(QStringLiteral(": "), 0, 0)))
            std::cout << "passing over, known: " << f.toStdString() << std::endl;
        else
            nuove << f;
    }
    EXPECT_GT(aperte, 50);
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(nuove.join(u'\n').toStdString(), "");
}
