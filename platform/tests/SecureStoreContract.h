/*
 * Checks what a SecureStore visibly does, as a type-parameterised GoogleTest suite: a written
 * value comes back unchanged, a later write replaces it and a removal forgets it. Each case gets
 * its own fixture, which has the maker open a store under a random service name. The cases start
 * the store's coroutines and wait for them through runTask. The fixture's destructor then removes
 * the two keys the cases use, so a new case with another key must extend that list.
 */
#pragma once

// What every SecureStore must do; instantiate with a type that has
//   static std::unique_ptr<platform::SecureStore> make(const QString& service);
#include "SecureStore.h"

#include "RunTask.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

template <typename Maker>
class SecureStoreContract : public ::testing::Test {
protected:
    SecureStoreContract()
        : m_service(QStringLiteral("ombrix-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
          m_store(Maker::make(m_service)) {}
    ~SecureStoreContract() override {
        // Without a secret service the cases fail on their own; the clean-up must not abort.
        for (const QString& key : {QStringLiteral("a"), QStringLiteral("b")}) {
            // A destructor is noexcept by default, so an AppError leaving it would end the whole
            // test program; it becomes a test failure instead.
            try {
                runTask(m_store->remove(key));
            } catch (const engine::AppError& e) {
                ADD_FAILURE() << "clean-up: " << e.text().toStdString();
            }
        }
    }

    template <typename T>
    static T runTask(QCoro::Task<T> task) {
        // The qualified name picks the free helper; a bare runTask would find this member and
        // recurse.
        return engine::testing::runTask(std::move(task));
    }
    platform::SecureStore& store() { return *m_store; }

private:
    // Must stay declared before m_store: members are initialised in declaration order, and the
    // maker reads this name.
    QString m_service;
    std::unique_ptr<platform::SecureStore> m_store;
};

TYPED_TEST_SUITE_P(SecureStoreContract);

TYPED_TEST_P(SecureStoreContract, MissingKeyReadsAsNone) {
    EXPECT_EQ(this->runTask(this->store().read(QStringLiteral("a"))), std::nullopt);
}

TYPED_TEST_P(SecureStoreContract, WriteReplacesAndRemoveForgets) {
    this->runTask(this->store().write(QStringLiteral("a"), QStringLiteral("first")));
    this->runTask(this->store().write(QStringLiteral("a"), QStringLiteral("second")));
    EXPECT_EQ(this->runTask(this->store().read(QStringLiteral("a"))), QStringLiteral("second"));
    this->runTask(this->store().remove(QStringLiteral("a")));
    EXPECT_EQ(this->runTask(this->store().read(QStringLiteral("a"))), std::nullopt);
}

TYPED_TEST_P(SecureStoreContract, RemovingMissingKeySucceeds) {
    EXPECT_NO_THROW(this->runTask(this->store().remove(QStringLiteral("b"))));
}

TYPED_TEST_P(SecureStoreContract, KeepsValuesWhole) {
    struct Case { const char* name; QString value; };
    // The second value is 8192 + 3 = 8195 characters long, and its distinct tail shows up a store
    // that cuts long values.
    const Case cases[] = {
        {"non_ascii", QStringLiteral("登录 ключ ✓ {\"token\":\"é\"}")},
        {"eight_kilobytes", QString(8192, QLatin1Char('x')) + QStringLiteral("end")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        this->runTask(this->store().write(QStringLiteral("a"), c.value));
        EXPECT_EQ(this->runTask(this->store().read(QStringLiteral("a"))), c.value);
    }
}

TYPED_TEST_P(SecureStoreContract, TwoWritesAtOnceKeepBoth) {
    // Both start before either is awaited.
    QCoro::Task<> first = this->store().write(QStringLiteral("a"), QStringLiteral("one"));
    QCoro::Task<> second = this->store().write(QStringLiteral("b"), QStringLiteral("two"));
    this->runTask(std::move(first));
    this->runTask(std::move(second));
    EXPECT_EQ(this->runTask(this->store().read(QStringLiteral("a"))), QStringLiteral("one"));
    EXPECT_EQ(this->runTask(this->store().read(QStringLiteral("b"))), QStringLiteral("two"));
}

// GoogleTest stops with an error when a case defined above is not listed here.
REGISTER_TYPED_TEST_SUITE_P(SecureStoreContract, MissingKeyReadsAsNone, WriteReplacesAndRemoveForgets,
                            RemovingMissingKeySucceeds, KeepsValuesWhole, TwoWritesAtOnceKeepBoth);
