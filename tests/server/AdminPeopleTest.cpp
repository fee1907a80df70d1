// kalvo-admin's shops, counters, operators and traders, against the seeded server on the same database.
#include "AdminFixture.h"

#include <gtest/gtest.h>

namespace {

using TWords = std::vector<std::string>;

// These empty subclasses only name groups of tests; all their behaviour comes from TAdminFixture.
class AdminShops : public TAdminFixture {};
class AdminCounters : public TAdminFixture {};
class AdminOperators : public TAdminFixture {};
class AdminTraders : public TAdminFixture {};
class AdminAudit : public TAdminFixture {};

// The word positions matter, because the refusal test replaces index 5 (currency), 7 (time zone)
// and 9 (country).
TWords NewShop(const std::string& name) {
    return {"shop", "add",         "--name",        name,        "--currency",
            "EUR",  "--time-zone", "Europe/Dublin", "--country", "IE"};
}

} // namespace

TEST_F(AdminShops, AShopIsAddedChangedAndRetiredWithItsCounters) {
    ASSERT_EQ(Admin(NewShop("Harbour Bets")), 0) << Err;
    // The new shop takes the highest id.
    const std::string shop = std::to_string(One("SELECT MAX(id) FROM shops"));
    EXPECT_EQ(Out, "shop " + shop + " added\n");
    // The receipt header defaults to the name, the region to English, EU membership to the country's.
    EXPECT_EQ(OneText("SELECT receipt_header || '|' || region_id || '|' || eu_member FROM shops WHERE id = " +
                      shop),
              "Harbour Bets|1|1");

    // Changing the country to GI also sets eu_member to 0, although no option asked for it. The
    // audit detail lists that derived value too.
    ASSERT_EQ(Admin({"shop", "change", shop, "--country", "GI", "--time-zone", "Europe/Gibraltar", "--region",
                     "2", "--bonus-from", "4", "--bonus-max", "8"}),
              0)
        << Err;
    EXPECT_EQ(OneText("SELECT country || '|' || time_zone || '|' || eu_member || '|' || region_id FROM shops"
                      " WHERE id = " +
                      shop),
              "GI|Europe/Gibraltar|0|2");
    // The detail lists the fields in a fixed order: time_zone comes before country, although the
    // command gave country first.
    EXPECT_EQ(OneText("SELECT detail FROM admin_audit WHERE command = 'shop change'"),
              "time_zone=Europe/Gibraltar, country=GI, eu_member=0, region_id=2, bonus_from_selections=4,"
              " bonus_max_percent=8");

    ASSERT_EQ(Admin({"counter", "add", "--shop", shop, "--name", "Till 1"}), 0) << Err;
    // Retiring the shop deactivates its counter and sets retired_at on it.
    ASSERT_EQ(Admin({"shop", "retire", shop}), 0) << Err;
    EXPECT_EQ(One("SELECT COUNT(*) FROM terminals WHERE shop_id = " + shop +
                  " AND activated = 0 AND retired_at IS NOT NULL"),
              1);
    // A retired shop is hidden from the plain list and shown only with --all, as one tab-separated
    // row.
    ASSERT_EQ(Admin({"shop", "list"}), 0);
    EXPECT_EQ(Out.find("Harbour Bets"), std::string::npos) << Out;
    ASSERT_EQ(Admin({"shop", "list", "--all"}), 0);
    EXPECT_NE(Out.find(shop + "\tHarbour Bets\tGI\tEurope/Gibraltar\tEUR\t2\t0\t4\t8\t0\t10\t1000.00\t2"),
              std::string::npos)
        << Out;
    // A retired shop cannot take a new counter, and the command exits with 5.
    EXPECT_EQ(Admin({"counter", "add", "--shop", shop, "--name", "Till 2"}), 5);
}

// Taxes are the jurisdiction's: a shop's change reaches every counter it has, a new counter starts with
// them, and one counter may still be set apart.
TEST_F(AdminShops, AShopsTaxesReachItsCountersOldAndNew) {
    // Each counter is written as stake tax/win tax percent/threshold in cents, ordered by id and
    // closed by ";".
    const auto taxes = [&](const std::string& where) {
        return Rows("SELECT stake_tax || '/' || win_tax_percent || '/' || win_tax_threshold_cents FROM terminals"
                    " WHERE " + where + " ORDER BY id");
    };
    // The seeded Berlin shop's one counter charges 5 per cent stake tax; the shop took it over.
    EXPECT_EQ(OneText("SELECT stake_tax || '/' || win_tax_percent FROM shops WHERE id = 2"), "5/10");

    // --win-tax-from 500 is stored as 50000 cents on each of shop 1's three counters.
    ASSERT_EQ(Admin({"shop", "change", "1", "--stake-tax", "7", "--win-tax-from", "500"}), 0) << Err;
    EXPECT_EQ(Out, "shop 1 changed, taxes set on 3 counter(s)\n");
    EXPECT_EQ(taxes("shop_id = 1"), "7/10/50000;7/10/50000;7/10/50000;");
    // Shop 2 is left untouched.
    EXPECT_EQ(taxes("shop_id = 2"), "5/10/100000;");

    ASSERT_EQ(Admin({"counter", "add", "--shop", "1", "--name", "Till 8", "--number", "8"}), 0) << Err;
    ASSERT_EQ(Admin({"counter", "add", "--shop", "1", "--name", "Till 9", "--number", "9", "--win-tax", "0"}), 0)
        << Err;
    // Till 9 takes --win-tax 0 and so differs only in its win percent: 7/0/50000 against
    // 7/10/50000.
    EXPECT_EQ(taxes("id IN (8, 9)"), "7/10/50000;7/0/50000;");

    ASSERT_EQ(Admin({"operator", "add", "kim", "--counter", "8"}, "kim-pass-1"), 0) << Err;
    // The stake tax reaches the terminal as TOTAX in termparams.
    EXPECT_EQ(SessionPost("termparams", LogonOk("kim", "kim-pass-1")).Value("TOTAX"), "7");
}

TEST_F(AdminShops, RefusedCommandsExitWithTheirStatusAndChangeNothing) {
    struct TCase {
        const char* Why;
        TWords Words;
        int Exit;
    };
    // Each bad case is a copy of the good command with one word replaced.
    TWords badCurrency = NewShop("X");
    badCurrency[5] = "eur";
    TWords badZone = NewShop("X");
    badZone[7] = "Mars/Olympus";
    TWords badCountry = NewShop("X");
    badCountry[9] = "XX";
    TWords unknownOption = NewShop("X");
    unknownOption.insert(unknownOption.end(), {"--colour", "red"});
    const TCase cases[] = {
        {"currency in small letters", badCurrency, 3},
        {"unknown time zone", badZone, 3},
        {"unknown country", badCountry, 3},
        {"unknown option", unknownOption, 2},
        {"shop without a country",
         {"shop", "add", "--name", "X", "--currency", "EUR", "--time-zone", "UTC"},
         2},
        {"no such shop", {"shop", "change", "99", "--name", "Y"}, 4},
        {"nothing to change", {"shop", "change", "1"}, 2},
        {"a bonus from a single", {"shop", "change", "1", "--bonus-from", "1"}, 3},
        {"a bonus above the winnings", {"shop", "change", "1", "--bonus-max", "101"}, 3},
        {"a bonus in fractions", {"shop", "change", "1", "--bonus-max", "2.5"}, 3},
        {"amount with three decimals",
         {"counter", "add", "--shop", "1", "--name", "C", "--max-stake", "12.345"},
         3},
        {"terminal number taken", {"counter", "add", "--shop", "1", "--name", "C", "--number", "1"}, 5},
        {"no feature 18", {"counter", "change", "1", "--features-off", "18"}, 3},
        {"user name taken in other letters", {"operator", "add", "DEMO", "--counter", "1"}, 5},
        {"no such counter", {"operator", "add", "kim", "--counter", "77"}, 4},
        {"blank in a user name", {"operator", "add", "two words", "--counter", "1"}, 3},
        {"no such trader", {"trader", "change", "nobody", "--password"}, 4},
        {"unknown command", {"frobnicate"}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(Admin(c.Words), c.Exit) << Err;
        // rfind from position 0 is a prefix test, so every refusal must begin with "kalvo-admin:
        // ".
        EXPECT_EQ(Err.rfind("kalvo-admin: ", 0), 0u) << Err;
    }
    // No refused command is recorded in the audit.
    EXPECT_EQ(Count("admin_audit"), 0);
    // The three counts are packed into one figure, so a single comparison checks that none of the
    // tables grew.
    EXPECT_EQ(Count("shops") * 100 + Count("terminals") * 10 + Count("operators"), 355);
    // No case got as far as asking for a password, including the trader change for an unknown
    // name.
    EXPECT_EQ(PasswordPrompts, 0);
}

TEST_F(AdminCounters, ACountersLimitsAndSwitchesReachItsTerminal) {
    ASSERT_EQ(Admin({"counter", "add", "--shop", "1", "--name", "Till 9", "--number", "9", "--min-stake", "2",
                     "--max-folds", "4", "--max-stake", "100", "--features-off", "2,6,15"}),
              0)
        << Err;
    ASSERT_EQ(Admin({"operator", "add", "kim", "--counter", "9"}, "kim-pass-1"), 0) << Err;

    const TLogonIds kim = LogonOk("kim", "kim-pass-1");
    EXPECT_EQ(kim.TerminalId, 9);
    const TServerReply params = SessionPost("termparams", kim);
    EXPECT_EQ(params.Value("MINBET"), "2");
    EXPECT_EQ(params.Value("MAXFOLDS"), "4");
    EXPECT_EQ(params.Value("MINSTAKEFOLDS[1]"), "4.00");
    EXPECT_EQ(params.Value("MINSTAKEFOLDS[4]"), "2.00");
    // Every switch is sent, the shift tasks too: a terminal leaves a switch it is not sent off.
    std::string switches;
    // The switches 1 to 17 are read as one string. The '1's sit at positions 2, 6 and 15, exactly
    // the --features-off list, so 1 marks a feature switched off.
    for (int feature = 1; feature <= 17; ++feature)
        switches += params.Value("FEATUREID[" + std::to_string(feature) + "]");
    EXPECT_EQ(switches, "01000100000000100");
    // --max-stake 100 is stored as 10000 cents.
    EXPECT_EQ(One("SELECT max_stake_cents FROM terminals WHERE id = 9"), 10000);

    ASSERT_EQ(Admin({"counter", "change", "9", "--activated", "no", "--features-off", "none"}), 0) << Err;
    EXPECT_EQ(Logon("kim", "kim-pass-1", 222222, true).Value("Activate"), "false");
    // After --features-off none, every stored value is 0.
    EXPECT_EQ(One("SELECT SUM(value) FROM terminal_features WHERE terminal_id = 9"), 0);
}

TEST_F(AdminOperators, APasswordIsAskedForHashedAndChangedAndARetiredOperatorLogsOnNoMore) {
    ASSERT_EQ(Admin({"operator", "add", "kim", "--counter", "2"}, "first-pass"), 0) << Err;
    EXPECT_EQ(PasswordPrompts, 1);
    LogonOk("kim", "first-pass");
    // The stored hash is never the password itself.
    EXPECT_EQ(One("SELECT COUNT(*) FROM operators WHERE password_hash = 'first-pass'"), 0);

    // A password that is too short is refused with status 3.
    EXPECT_EQ(Admin({"operator", "change", "kim", "--password"}, "short"), 3);
    ASSERT_EQ(Admin({"operator", "change", "kim", "--password"}, "second-pass"), 0) << Err;
    EXPECT_EQ(Logon("kim", "first-pass", 123457).ErrCode(), 1201);
    LogonOk("kim", "second-pass", 123458);

    ASSERT_EQ(Admin({"operator", "retire", "kim"}), 0) << Err;
    // Retiring the operator ends every open session it had.
    EXPECT_EQ(One("SELECT COUNT(*) FROM sessions s JOIN operators o ON o.id = s.operator_id"
                  " WHERE o.username = 'kim' AND s.ended_at IS NULL"),
              0);
    EXPECT_EQ(Logon("kim", "second-pass", 123459).ErrCode(), 1201);
    // A retired operator cannot be changed, and the command exits with 5.
    EXPECT_EQ(Admin({"operator", "change", "kim", "--counter", "1"}), 5);
    // The name stays with the retired operator's records.
    EXPECT_EQ(Admin({"operator", "add", "Kim", "--counter", "1"}), 5);
}

TEST_F(AdminTraders, ATraderLogsInUntilRetiredAndSeesTheShopsNamed) {
    // Shop 9 does not exist, so the whole command is refused with 4.
    EXPECT_EQ(Admin({"trader", "add", "rita", "--shops", "1,9"}), 4);
    ASSERT_EQ(Admin({"trader", "add", "rita", "--shops", "3,1"}, "rita-pass"), 0) << Err;
    EXPECT_FALSE(TraderCookie("rita", "rita-pass").empty());
    ASSERT_EQ(Admin({"trader", "list"}), 0);
    // The shops are listed in ascending order, "1,3", whatever order they were given in.
    EXPECT_NE(Out.find("\nrita\t1,3\t\n"), std::string::npos) << Out;

    // "all" is stored as no trader_shops rows at all.
    ASSERT_EQ(Admin({"trader", "change", "rita", "--shops", "all"}), 0) << Err;
    EXPECT_EQ(Count("trader_shops"), 0);
    ASSERT_EQ(Admin({"trader", "retire", "rita"}), 0) << Err;
    // Retiring the trader deletes its sessions, and no new cookie is issued.
    EXPECT_EQ(One("SELECT COUNT(*) FROM trader_sessions WHERE trader = 'rita'"), 0);
    EXPECT_TRUE(TraderCookie("rita", "rita-pass").empty());
}

TEST_F(AdminAudit, EveryChangeIsRecordedWithWhoAndWhatButNeverAPassword) {
    ASSERT_EQ(Admin(NewShop("Quay Bets")), 0) << Err;
    // --max-win 5000 is recorded as max_win_cents=500000.
    ASSERT_EQ(Admin({"counter", "change", "2", "--max-win", "5000", "--stake-tax", "0"}), 0) << Err;
    ASSERT_EQ(Admin({"operator", "add", "kim", "--counter", "2"}, "kims-secret"), 0) << Err;
    ASSERT_EQ(Admin({"operator", "change", "kim", "--password"}, "kims-secret-2"), 0) << Err;
    // This refused command leaves no audit row, so the audit holds four rows.
    ASSERT_EQ(Admin({"counter", "change", "2", "--max-win", "x"}), 3);

    const std::string shop = std::to_string(One("SELECT MAX(id) FROM shops"));
    // A password change is recorded only as "password set".
    EXPECT_EQ(
        JoinedRows(
            Server->Pool(),
            "SELECT actor || '|' || command || '|' || subject || '|' || detail FROM admin_audit ORDER BY id",
            "\n"),
        "tester|shop add|shop " + shop +
            "|name=Quay Bets, receipt_header=Quay Bets, currency=EUR, time_zone=Europe/Dublin, country=IE,"
            " eu_member=1, region_id=1\n"
            "tester|counter change|counter 2|max_win_cents=500000, stake_tax=0\n"
            "tester|operator add|operator kim|counters=2, password set\n"
            "tester|operator change|operator kim|password set\n");
    // Every row has a time, and no detail contains "secret", which both passwords held.
    EXPECT_EQ(One("SELECT COUNT(*) FROM admin_audit WHERE at = '' OR detail LIKE '%secret%'"), 0);
    ASSERT_EQ(Admin({"audit", "--last", "1"}), 0);
    // --last 1 prints only the newest row, tab-separated.
    EXPECT_NE(Out.find("\ttester\toperator change\toperator kim\tpassword set\n"), std::string::npos) << Out;
}
