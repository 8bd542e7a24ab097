#pragma once

#include "platform/db/Error.h"

#include <QList>
#include <QString>

namespace db {

enum class Engine { Firebird, SQLite };

// Where a named connection points: the workstation's alias settings.
struct Alias {
    QString name;
    Engine engine = Engine::Firebird;
    // A file path (embedded Firebird or SQLite), or "host:/path" / "host/port:/path" for a
    // Firebird server. A relative path is taken under the data folder.
    QString database;
    QString user;
    QString password;
    QString charset = QStringLiteral("UTF8");

    bool IsEmbedded() const;          // a Firebird file opened in this process
    QString ResolvedDatabase() const; // relative paths made absolute under the data folder
};

// An alias that the workstation's alias file does not define.
class UndefinedAlias : public Error {
public:
    using Error::Error;
};

// The alias registry kept in the workstation's configuration folder (beside the company
// list). On first use it holds the standing defaults: "Varnetica" and "System" on
// db/Varnetica.fdb, "Supporto" on db/Supporto.fdb, "Local" on Local/Local.sqlite.
class AliasRegistry {
public:
    // Reads the registry file, writing the defaults first when it does not exist. A file without
    // "Local" gets the default one: the workstation's own tables are never elsewhere. The data
    // folder and the file are narrowed to their owner when found wider.
    static AliasRegistry Load();
    static QString FilePath();

    QList<Alias> Aliases() const { return m_aliases; }
    // Throws db::UndefinedAlias "Alias non definito: <name>" for an unknown name.
    Alias Find(const QString &name) const;
    bool Contains(const QString &name) const;
    void Set(const Alias &alias); // adds or replaces by name
    void Save() const;

    static QList<Alias> Defaults();

private:
    QList<Alias> m_aliases;
};

// Folders of the program's data (QStandardPaths::AppDataLocation).
QString DataFolder();
// The private scratch folder "PRIV" under the data folder, created when missing;
// throws db::Error when it cannot be created.
QString EnsurePrivateFolder();
// Creates the data folder when missing, readable by its owner only (the aliases hold server
// passwords), and narrows one that exists with wider modes; returns its path. Throws db::Error
// when it cannot be made.
QString EnsureDataFolder();
// Creates `path` and every missing folder above it readable by their owner only, as the folders
// of company databases and workstation tables must be; false when it is not a folder afterwards.
bool MakeOwnerFolder(const QString &path);
// What the user reads when `path` could not be made a folder, with the reason in Italian: "Impossibile
// creare la cartella <path>: <why>." (a file in the way, a folder that may not be written, a full disk).
QString FolderNotMade(const QString &path);
// MakeOwnerFolder, throwing db::Error with FolderNotMade's text when it fails.
void EnsureOwnerFolder(const QString &path);

} // namespace db
