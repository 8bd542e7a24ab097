#include "DatiFixture.h"

#include "datamodel/SchemaScripts.h"
#include "platform/db/Database.h"
#include "support/TestDatabases.h"

namespace test {

void DatiTest::SetUp()
{
    // The company file comes from the cached template; Connect finds its schema up to date.
    MakeCompany(CompanySchemaScripts());
    m_dati = std::make_unique<TDati>();
    Dati = m_dati.get();
    m_dati->Connect(TDati::CompanyAliases{});
}

void DatiTest::TearDown()
{
    m_dati.reset();
}

void DatiTest::Exec(const QString &sql, const QVariantList &params)
{
    m_dati->Database2->ExecSQL(sql, params);
}

QVariant DatiTest::Value(const QString &sql, const QVariantList &params)
{
    return m_dati->Database2->SelectValue(sql, params);
}

} // namespace test
