#pragma once

#include "http/FormData.h"
#include "http/Reply.h"
#include "http/Router.h"
#include "http/Sessions.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;
class TTextTable;

// Refusal codes of GENCGB and PLACECGB besides those PLACE answers.
namespace CgbCode {
inline constexpr int AmountNotOffered = -3611;
inline constexpr int NoCoupon = -3612;
inline constexpr int UnknownCoupon = -3613;
inline constexpr int ExpiredCoupon = -3614;
} // namespace CgbCode

// One outcome a generated coupon may pick; prices in hundredths as the fixtures hold them.
struct TCgbOutcome {
    std::int64_t Id = 0;
    int Code = 0;
    std::int64_t Price = 0;
    int MinFolds = 1;
    std::string Name;
};

// An open match with its home/draw/away outcomes.
struct TCgbFixture {
    std::int64_t EventId = 0;
    std::string League;
    std::string Home;
    std::string Away;
    std::string Kickoff; // UTC, as the fixtures hold it
    std::vector<TCgbOutcome> Outcomes;
};

struct TCgbPick {
    std::size_t Fixture = 0;
    std::size_t Outcome = 0;
};

// Chooses outcomes of different fixtures whose total odds times the stake come within the tolerance
// of the wanted win, with every outcome's minimum number of selections met. Random, so the same
// request may give another coupon; empty when no coupon of at most MaxSelections reaches the win.
class TCgbGenerator {
public:
    static constexpr int MaxSelections = 20;
    // The coupon's total odds times the stake stay within this share of the wanted win.
    static constexpr double Tolerance = 0.05;

    static std::optional<std::vector<TCgbPick>> Pick(const std::vector<TCgbFixture>& fixtures,
                                                     std::int64_t stakeCents, std::int64_t winCents,
                                                     std::mt19937& random);
    static double TotalOdds(const std::vector<TCgbFixture>& fixtures, const std::vector<TCgbPick>& picks);
    static bool WithinTolerance(double totalOdds, std::int64_t stakeCents, std::int64_t winCents);
};

// Computer generated bets: the offered stakes and wins (GETCGBPARAMS), generating a coupon
// (GENCGB), which is kept for a while, and placing exactly that coupon once (PLACECGB).
class TGeneratedBets {
public:
    // How long a generated coupon can be placed.
    static constexpr int LifetimeSeconds = 600;

    static void Params(TDatabase& db, const TSession& session, TReply& reply);
    static void Generate(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply);
    static void Place(TDatabase& db, const TTextTable& texts, const TSession& session, const TFormData& form,
                      TReply& reply);
    // Every open match with its home/draw/away prices.
    static std::vector<TCgbFixture> OpenFixtures(TDatabase& db);
};

class TGeneratedBetRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;
};

} // namespace kalvo_server
