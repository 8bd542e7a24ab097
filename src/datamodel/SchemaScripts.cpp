#include "datamodel/SchemaScripts.h"

// Name and text of each script, in pairs, ending with a null name; generated at build time from
// the sql folders by EmbedSql.cmake.
extern const char *const V2kCompanySql[];
extern const char *const V2kSupportSql[];
extern const char *const V2kLocalSql[];
extern const char *const V2kListSql[];
extern const char *const V2kSeedSql[];

namespace {

QList<db::SchemaScript> Scripts(const char *const *files)
{
    QList<db::SchemaScript> scripts;
    for (const char *const *file = files; *file != nullptr; file += 2)
        scripts.append({QString::fromUtf8(file[0]), QString::fromUtf8(file[1])});
    return scripts;
}

} // namespace

QList<db::SchemaScript> CompanySchemaScripts()
{
    return Scripts(V2kCompanySql);
}

QList<db::SchemaScript> SupportSchemaScripts()
{
    return Scripts(V2kSupportSql);
}

QList<db::SchemaScript> LocalSchemaScripts()
{
    return Scripts(V2kLocalSql);
}

QList<db::SchemaScript> CompanyListSchemaScripts()
{
    return Scripts(V2kListSql);
}

QList<db::SchemaScript> CompanyStartingSet()
{
    return Scripts(V2kSeedSql);
}
