/*
 * Builds one of three kinds of test company in the current data folder and hands back its two open
 * connections. PreparaAzienda either returns what MakeCompany gives or has the company written to
 * the folder and then opens it by alias through Apri. LeggiCartella and Deposita are separate from
 * that: together they carry a folder's files through memory into another folder.
 */
#include "support/Aziende.h"

#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "support/AziendaDaPacchetto.h"
#include "support/AziendaInUso.h"

#include <QDir>
#include <QFile>

namespace test {

namespace {

std::unique_ptr<db::Database> Apri(const db::Alias &alias)
{
    auto database = std::make_unique<db::Database>(alias.name);
    database->SetAlias(alias);
    database->Open();
    return database;
}

} // namespace

QString NomeTipo(TipoAzienda tipo)
{
    switch (tipo) {
    case TipoAzienda::Nuova:
        return QStringLiteral("azienda nuova");
    case TipoAzienda::InUso:
        return QStringLiteral("azienda in uso");
    case TipoAzienda::DaPacchetto:
        return QStringLiteral("azienda da pacchetto");
    }
    // Reached only by a value outside the three enumerators; the name is then a null string.
    return {};
}

Company PreparaAzienda(TipoAzienda tipo)
{
    // A new company needs no alias lookup here: MakeCompany already returns the finished Company,
    // so this branch leaves before the registry is read.
    if (tipo == TipoAzienda::Nuova) return MakeCompany(CompanySchemaScripts() + CompanyStartingSet());
    const QString cartella = db::EnsureDataFolder();
    if (tipo == TipoAzienda::InUso)
        CreaAziendaInUso(cartella);
    else
        CreaAziendaDaPacchetto(cartella);
    // Loaded after the company has been written, so the lookups below see the aliases as that step
    // left them.
    const db::AliasRegistry aliases = db::AliasRegistry::Load();
    Company company;
    company.varnetica = Apri(aliases.Find(QStringLiteral("Varnetica")));
    company.system = Apri(aliases.Find(QStringLiteral("System")));
    return company;
}

FileInMemoria LeggiCartella(const QString &cartella)
{
    FileInMemoria file;
    const QDir dir(cartella);
    // Subfolders are left out, and the keys are bare file names, which Deposita joins to its own
    // folder.
    for (const QString &nome : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(nome));
        if (!f.open(QIODevice::ReadOnly))
            throw db::Error(QStringLiteral("Impossibile leggere %1").arg(f.fileName()));
        file.insert(nome, f.readAll());
    }
    return file;
}

void Deposita(const FileInMemoria &file, const QString &cartella)
{
    QDir().mkpath(cartella);
    for (auto it = file.cbegin(); it != file.cend(); ++it) {
        QFile f(QDir(cartella).filePath(it.key()));
        // A write that takes fewer bytes than the array holds throws just as a failed open does;
        // files written before it stay in the folder.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(it.value()) != it.value().size())
            throw db::Error(QStringLiteral("Impossibile scrivere %1").arg(f.fileName()));
    }
}

} // namespace test
