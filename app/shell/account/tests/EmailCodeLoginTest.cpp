#include "AuthStoreFixture.h"

#include "EmailCodeLogin.h"
#include "ResendCountdownModel.h"

using namespace account;
using namespace account::testing;
using namespace std::chrono_literals;
using engine::testing::processEventsUntil;

namespace {
struct PatternCase {
    const char* name;
    QString text;
    bool valid;
};

TEST(LoginPatterns, EmailAndCode) {
    const PatternCase emails[] = {
        {"plain", "ann@example.com", true},
        {"plus_and_dots", "a.b+c%d_e-f@mail.example.co", true},
        {"single_label_domain", "ann@localhost", false},
        {"one_letter_tld", "ann@example.c", false},
        {"no_at", "ann.example.com", false},
        {"space", "ann @example.com", false},
        {"empty", "", false},
        {"trailing_newline", "ann@example.com\n", false},
    };
    for (const PatternCase& c : emails) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidLoginEmail(c.text), c.valid);
    }
    const PatternCase codes[] = {
        {"six_digits", "123456", true},
        {"one_digit", "7", true},
        {"many_digits", "12345678901234567890", true},
        {"space", "123 456", false},
        {"letter", "12345a", false},
        {"empty", "", false},
        {"arabic_indic_digits", QString::fromUtf8("١٢٣"), false},
    };
    for (const PatternCase& c : codes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidLoginCode(c.text), c.valid);
    }
}

TEST(ResendCountdown, CountsSixtyDownAndEndsAtSixtyOneSeconds) {
    engine::testing::FakeClock clock;
    QList<int> shown;
    int ended = 0;
    ResendCountdownModel countdown(clock, 60, [&](int remaining) { shown.append(remaining); }, [&] { ++ended; });
    EXPECT_EQ(countdown.remaining(), 60);
    clock.advance(60s);
    EXPECT_EQ(countdown.remaining(), 0);
    EXPECT_EQ(shown.size(), 60);
    EXPECT_EQ(shown.last(), 0);
    EXPECT_EQ(ended, 0);
    clock.advance(1s);
    EXPECT_EQ(ended, 1);
    clock.advance(5s);
    EXPECT_EQ(ended, 1);
}

TEST(ResendCountdown, StopsWhenRemoved) {
    engine::testing::FakeClock clock;
    int ended = 0;
    auto countdown = std::make_unique<ResendCountdownModel>(clock, 2, nullptr, [&] { ++ended; });
    clock.advance(1s);
    countdown.reset();
    clock.advance(5s);
    EXPECT_EQ(ended, 0);
}

class EmailCodeLoginTest : public AuthStoreFixture {
protected:
    std::unique_ptr<EmailCodeLogin> makeForm() {
        return std::make_unique<EmailCodeLogin>(
            *m_store, EmailCodeLogin::Callbacks{{}, [this] { ++m_closed; },
                                                 [this](const engine::AppError& e) { m_snacks.append(e.text()); }, {}});
    }
    int m_closed = 0;
    QStringList m_snacks;
};

TEST_F(EmailCodeLoginTest, FailedSendShowsItsErrorAndStillCountsDown) {
    auto form = makeForm();
    m_server.script("/auth/v1/otp", {429, R"({"msg":"Email rate limit exceeded"})"});
    form->send(QStringLiteral("ann@example.com"));
    ASSERT_TRUE(processEventsUntil([&] { return form->state().codePending; }));
    EXPECT_EQ(form->state().codeError, QStringLiteral("Email rate limit exceeded"));
    EXPECT_FALSE(form->state().sending);
}

TEST_F(EmailCodeLoginTest, InvalidInputSendsNothing) {
    auto form = makeForm();
    form->send(QStringLiteral("ann@localhost"));
    form->login(QStringLiteral("ann@example.com"), QStringLiteral("12 34"));
    form->login(QStringLiteral("ann@example.com"), QStringLiteral("12a4"));
    EXPECT_TRUE(engine::testing::holdsFor([&] { return m_server.requests().isEmpty(); }));
}

TEST_F(EmailCodeLoginTest, CodeSignsInAndClosesOrShowsTheErrorAndStays) {
    auto form = makeForm();
    form->send(QStringLiteral("ann@example.com"));
    ASSERT_TRUE(processEventsUntil([&] { return form->state().codePending; }));
    EXPECT_EQ(form->state().codeError, std::nullopt);

    form->login(QStringLiteral("ann@example.com"), QStringLiteral("1"));
    ASSERT_TRUE(processEventsUntil([&] { return !m_snacks.isEmpty(); }));
    EXPECT_EQ(m_snacks, QStringList{"Token has expired or is invalid"});
    EXPECT_EQ(m_closed, 0);

    form->login(QStringLiteral("ann@example.com"), *m_server.codeFor(QStringLiteral("ann@example.com")));
    ASSERT_TRUE(processEventsUntil([&] { return m_closed == 1; }));
    EXPECT_EQ(m_store->currentUser()->email, QStringLiteral("ann@example.com"));
}

TEST_F(EmailCodeLoginTest, ClosedFormDropsALateResult) {
    auto form = makeForm();
    form->send(QStringLiteral("ann@example.com"));
    ASSERT_TRUE(processEventsUntil([&] { return form->state().codePending; }));
    m_server.script("/auth/v1/verify", {400, R"({"msg":"late"})", -1, 200ms});
    form->login(QStringLiteral("ann@example.com"), QStringLiteral("123"));
    form.reset();
    EXPECT_TRUE(engine::testing::holdsFor([&] { return m_snacks.isEmpty(); }, 400ms));
}
} // namespace
