#pragma once

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QMap>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <memory>

class QProcess;
class QWidget;

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace test {

// Owners of a document form as the form tells them apart (by class name): the main window, and
// any other form.
class TMain : public QWidget {
    Q_OBJECT
};
class TFAltro : public QWidget {
    Q_OBJECT
};
// The catalogue explorer, which hears when the document it opened closes.
class TFEsplora : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE void DocumentoChiuso(int codiceArticolo) { chiusoSu = codiceArticolo; }
    int chiusoSu = -1;
};

// A fresh company with the data module connected to it (settings, workstation profile, the
// local store and the shared lists open), a few causali and models, as the main window leaves
// them after its start.
class DocumentTest : public DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Exec(const QString &sql, const QVariantList &params = {});
    QVariant Value(const QString &sql, const QVariantList &params = {});
    QVariant Local(const QString &sql, const QVariantList &params = {});
    // Sets a column of the settings record, committed.
    void Setting(const QString &column, const QVariant &value);
    // Sets a column of the workstation profile.
    void Profile(const QString &column, const QVariant &value);
    // A model with the given switches ("S" unless another value is given); every other column
    // keeps its default.
    void Model(const QString &codice, const QString &descrizione, const QVariantHash &columns);

    static void ShowActive(QWidget *form);
    static void Screenshot(QWidget *form, const QString &name);

    Company m_observer;
    std::unique_ptr<TDati> m_dati;
};

// A workstation of the process tests: its own data module on the company of the current data
// folder, or on the server file when one is given, with the local store and the shared lists
// the registration reads.
struct Postazione {
    explicit Postazione(const QString &fileServer);
    ~Postazione();
    Postazione(const Postazione &) = delete;
    Postazione &operator=(const Postazione &) = delete;

    TDati dati;
};

// A worker of the process tests: this test program run again on the tests matching `filtro`,
// with `variabili` added to its environment; its output goes to ours.
std::unique_ptr<QProcess> AvviaLavoratore(const QString &filtro, const QMap<QString, QString> &variabili);
// In a worker: a workstation of the server keeps its own data folder (returned, alive while the
// worker runs); otherwise the worker shares the parent's, named in the variable `cartellaPadre`.
std::unique_ptr<TempDataFolder> CartellaLavoratore(bool suServer, const char *cartellaPadre);
// "TABLE=rows ..." for the given tables, to compare a database before and after.
QString Conteggi(db::Database &db, std::initializer_list<const char *> tabelle);

} // namespace test
