// Login without widgets: which profile is taken, when the password is asked and how it is judged,
// the rehash of a clear password, and the copy of the profile into the workstation profile.

#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "shell/Login.h"
#include "shell/Password.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

namespace {

using shell::Credentials;
using shell::PermissionFlags;

class LoginTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_local = std::make_unique<db::Database>(QStringLiteral("Local"));
        m_local->SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Local")));
        db::EnsureDatabase(*m_local, LocalSchemaScripts());
        m_profiles = std::make_unique<db::Table>(m_company.varnetica.get(), QStringLiteral("PREFERITI"));
        m_workstation = std::make_unique<db::Table>(m_local.get(), QStringLiteral("Preferiti"));
    }

public: // the helpers are also used by the lambdas of table-driven cases
    void Reset(const QString &lastName)
    {
        m_profiles->Close();
        m_workstation->Close();
        m_company.varnetica->ExecSQL(QStringLiteral("DELETE FROM PREFERITI"));
        m_local->ExecSQL(QStringLiteral("DELETE FROM Preferiti"));
        m_local->ExecSQL(
            QStringLiteral(
                "INSERT INTO Preferiti (Nome, DescrizioneAvanzata, UserMail, Timeout) VALUES (?, 1, ?, 30)"),
            {lastName, QStringLiteral("cassa@negozio.it")});
    }

    void AddProfile(const QString &name, const char *login, const QVariant &password,
                    const char *bloccoMag = "N")
    {
        m_company.varnetica->ExecSQL(
            QStringLiteral("INSERT INTO PREFERITI (NOME, LOGIN, PSWRD, BLOCCOMAG) VALUES (?, ?, ?, ?)"),
            {name, QLatin1String(login), password, QLatin1String(bloccoMag)});
    }

    // Logs in; `typed` answers the password dialog, whose proposed names are collected.
    std::optional<PermissionFlags> LogIn(const Credentials &typed, QStringList &asked)
    {
        m_profiles->Open();
        m_workstation->Open();
        return shell::LogIn(*m_profiles, *m_workstation, [&](const QString &proposed) {
            asked << proposed;
            return typed;
        });
    }

    QString StoredPassword(const QString &name)
    {
        return m_company.varnetica
            ->SelectValue(QStringLiteral("SELECT PSWRD FROM PREFERITI WHERE NOME = ?"), {name})
            .toString();
    }

    QString WorkstationName() { return m_workstation->FieldByName(QStringLiteral("Nome")).AsString(); }

    test::Company m_company;
    std::unique_ptr<db::Database> m_local;
    std::unique_ptr<db::Table> m_profiles;
    std::unique_ptr<db::Table> m_workstation;
};

TEST_F(LoginTest, ProfileChoiceAndPassword)
{
    const QString hashOfLuca = shell::HashPassword(QStringLiteral("luca"));
    const QString hashOfCassa = shell::HashPassword(QStringLiteral("cassa"));
    struct Case {
        const char *name;
        std::function<void(LoginTest &)> profiles;
        Credentials typed;
        bool asked;
        const char *acceptedAs; // null: refused
    };
    const Case cases[] = {
        {"a stock-restricted profile without login is taken whatever the last name",
         [&](LoginTest &t) {
             t.AddProfile(QStringLiteral("Luca"), "S", hashOfLuca);
             t.AddProfile(QStringLiteral("Cassa"), "N", QVariant(), "S");
         },
         {},
         false,
         "Cassa"},
        {"a stock-restricted profile with login lets another profile in",
         [&](LoginTest &t) {
             t.AddProfile(QStringLiteral("Cassa"), "S", hashOfCassa, "S");
             t.AddProfile(QStringLiteral("Luca"), "S", hashOfLuca);
         },
         {QStringLiteral("Luca"), QStringLiteral("luca")},
         true,
         "Luca"},
        {"the last profile without login",
         [&](LoginTest &t) { t.AddProfile(QStringLiteral("Luca"), "N", hashOfLuca); },
         {},
         false,
         "Luca"},
        {"the right password",
         [&](LoginTest &t) { t.AddProfile(QStringLiteral("Luca"), "S", hashOfLuca); },
         {QStringLiteral("Luca"), QStringLiteral("luca")},
         true,
         "Luca"},
        {"a wrong password",
         [&](LoginTest &t) { t.AddProfile(QStringLiteral("Luca"), "S", hashOfLuca); },
         {QStringLiteral("Luca"), QStringLiteral("Luca")},
         true,
         nullptr},
        {"an empty stored password accepts anything",
         [](LoginTest &t) { t.AddProfile(QStringLiteral("Luca"), "S", QString()); },
         {QStringLiteral("Luca"), QStringLiteral("qualsiasi")},
         true,
         "Luca"},
        {"a name that matches no profile, even with an empty password",
         [](LoginTest &t) { t.AddProfile(QStringLiteral("Luca"), "S", QString()); },
         {QStringLiteral("Nessuno"), QString()},
         true,
         nullptr},
        {"the last name matches no profile",
         [](LoginTest &t) { t.AddProfile(QStringLiteral("Mario"), "N", QVariant()); },
         {QStringLiteral("Mario"), QString()},
         true,
         "Mario"},
        {"no profile saved yet", [](LoginTest &) {}, {}, false, "Luca"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset(QStringLiteral("Luca"));
        c.profiles(*this);
        QStringList asked;
        const std::optional<PermissionFlags> flags = LogIn(c.typed, asked);
        EXPECT_EQ(asked, c.asked ? QStringList{QStringLiteral("Luca")} : QStringList());
        EXPECT_EQ(flags.has_value(), c.acceptedAs != nullptr);
        // A refused user leaves the workstation profile as it was.
        EXPECT_EQ(WorkstationName(), QLatin1String(c.acceptedAs != nullptr ? c.acceptedAs : "Luca"));
    }
}

// A new company's workstation is never named; its settings saved from the configuration become
// a profile without a name, which is found again at the next start without the dialog.
TEST_F(LoginTest, UnnamedWorkstationFindsItsUnnamedProfileWithoutTheDialog)
{
    Reset(QString());
    AddProfile(QString(""), "N", QVariant()); // stored as an empty text, as "Salva" leaves it
    QStringList asked;
    const std::optional<PermissionFlags> flags = LogIn({}, asked);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(flags.has_value());
    EXPECT_EQ(WorkstationName(), QString());
}

TEST_F(LoginTest, ClearPasswordIsAcceptedOnceThenStoredHashed)
{
    Reset(QStringLiteral("Luca"));
    AddProfile(QStringLiteral("Luca"), "S", QStringLiteral("chiaro"));
    QStringList asked;
    EXPECT_FALSE(LogIn({QStringLiteral("Luca"), QStringLiteral("Chiaro")}, asked));
    EXPECT_EQ(StoredPassword(QStringLiteral("Luca")),
              QStringLiteral("chiaro")); // nothing changed on a refusal

    EXPECT_TRUE(LogIn({QStringLiteral("Luca"), QStringLiteral("chiaro")}, asked));
    const QString stored = StoredPassword(QStringLiteral("Luca"));
    EXPECT_TRUE(shell::IsPasswordHash(stored));
    EXPECT_EQ(shell::CheckPassword(stored, QStringLiteral("chiaro")), shell::PasswordCheck::Accepted);

    EXPECT_TRUE(LogIn({QStringLiteral("Luca"), QStringLiteral("chiaro")}, asked));
    EXPECT_EQ(StoredPassword(QStringLiteral("Luca")), stored); // a hash is not replaced again
    EXPECT_FALSE(LogIn({QStringLiteral("Luca"), QStringLiteral("altro")}, asked));
}

TEST_F(LoginTest, ProfileIsCopiedIntoTheWorkstationWithItsFlags)
{
    Reset(QStringLiteral("Luca"));
    m_company.varnetica->ExecSQL(QStringLiteral(
        "INSERT INTO PREFERITI (NOME, LOGIN, BLOCCOANAGRAFICAARTICOLI, BLOCCOMODELLI, VISUALIZZAMODELLI, "
        "BLOCCOCHIUSURA, BLOCCOLISTINIARTICOLI, BLOCCADISTINTA, BLOCCOTX, BLOCCOMAG, INIZIO_RIC, MOD_PREF, "
        "VENDCONIVA, ACQCONIVA, MENUSX, BUTT9, CLIENTEINTERNO, STARTWIDTH, LETTOREOTTICO, COSTOFIFO) VALUES "
        "('Luca', 'N', 'S', 'N', 's', NULL, 'S', 'X', 'S', 'N', '2024-01-01', 'FT', 'S', 'N', NULL, 'S', 12, "
        "700, 'Generico', 'S')"));
    QStringList asked;
    const std::optional<PermissionFlags> flags = LogIn({}, asked);
    ASSERT_TRUE(flags);
    PermissionFlags expected;
    expected.bloccoAnagraficaArticoli = true;
    expected.visualizzaModelli = true; // "s" counts as "S"
    expected.bloccoListiniArticoli = true;
    expected.bloccoTx = true;
    EXPECT_EQ(*flags, expected);

    const db::Table &w = *m_workstation;
    EXPECT_EQ(w.FieldByName(QStringLiteral("Inizio_Ric")).AsDate(), QDate(2024, 1, 1));
    EXPECT_TRUE(w.FieldByName(QStringLiteral("Fine_Ric")).IsNull());
    EXPECT_EQ(w.FieldByName(QStringLiteral("Mod_Pref")).AsString(), QStringLiteral("FT"));
    EXPECT_TRUE(w.FieldByName(QStringLiteral("VendConIva")).AsBoolean());
    EXPECT_FALSE(w.FieldByName(QStringLiteral("AcqConIva")).AsBoolean());
    EXPECT_FALSE(w.FieldByName(QStringLiteral("MenuSx")).AsBoolean()); // null is false
    EXPECT_FALSE(w.FieldByName(QStringLiteral("MenuSx")).IsNull());
    EXPECT_TRUE(w.FieldByName(QStringLiteral("Butt9")).AsBoolean());
    EXPECT_TRUE(w.FieldByName(QStringLiteral("CostoFIFO")).AsBoolean());
    EXPECT_EQ(w.FieldByName(QStringLiteral("ClienteInterno")).AsInteger(), 12);
    EXPECT_EQ(w.FieldByName(QStringLiteral("StartWidth")).AsInteger(), 700);
    EXPECT_EQ(w.FieldByName(QStringLiteral("LettoreOttico")).AsString(), QStringLiteral("Generico"));
    // Columns the profile does not carry, or login does not copy, keep their values.
    EXPECT_TRUE(w.FieldByName(QStringLiteral("DescrizioneAvanzata")).AsBoolean());
    EXPECT_EQ(w.FieldByName(QStringLiteral("UserMail")).AsString(), QStringLiteral("cassa@negozio.it"));
    EXPECT_EQ(w.FieldByName(QStringLiteral("Timeout")).AsInteger(), 30);
    // The row was posted: a fresh read sees it.
    EXPECT_EQ(m_local->SelectValue(QStringLiteral("SELECT Mod_Pref FROM Preferiti")).toString(),
              QStringLiteral("FT"));
}

} // namespace
