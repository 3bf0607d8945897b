/*
 * Checks the conversions from 64-bit integers to 32-bit protobuf fields at the edges of their
 * ranges. One form takes a message and a field number and names the field in its error; the other
 * takes just the value, for list elements, and reports a different text and code. A value out of
 * range raises an AppError, and a field of the wrong kind a std::logic_error. Each table row holds
 * a value and the expected error text, or none if the value is accepted.
 */
#include "CheckedInt.h"

#include "AppError.h"

#include "x/handler.pb.h"
#include "x/router.pb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

struct FieldCase {
    std::int64_t value;
    std::optional<std::string> error;  // none: accepted
};

TEST(CheckedInt, Uint32FieldAcceptsItsRangeAndNamesTheFieldOtherwise) {
    // Both ends of the range, 0 and 2^32 - 1, and the first value beyond each.
    const FieldCase cases[] = {
        {0, std::nullopt},
        {4294967295, std::nullopt},
        {-1, "Illegal to set field port (6) of x.OutboundHandlerConfig to value (-1): out of range for unsigned 32-bit int"},
        {4294967296, "Illegal to set field port (6) of x.OutboundHandlerConfig to value (4294967296): out of range for unsigned 32-bit int"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        x::OutboundHandlerConfig node;
        // A starting value that no row uses, to show that a refused value leaves the field alone.
        node.set_port(443);
        try {
            // The conversion throws while the argument is being worked out, so the setter is never
            // reached.
            node.set_port(core_api::toUint32(node, x::OutboundHandlerConfig::kPortFieldNumber, c.value));
            // Reached only without an error, so a row that expects one fails here; the check in
            // the catch covers the opposite case.
            EXPECT_FALSE(c.error);
            EXPECT_EQ(node.port(), static_cast<std::uint64_t>(c.value));
        } catch (const engine::AppError& error) {
            ASSERT_TRUE(c.error);
            EXPECT_EQ(error.text().toStdString(), *c.error);
            EXPECT_EQ(error.codeName(), "invalid-argument");
            EXPECT_EQ(node.port(), 443u);
        }
    }
}

TEST(CheckedInt, Int32FieldAcceptsItsRangeAndNamesTheFieldOtherwise) {
    // The range is -2^31 to 2^31 - 1, again with the nearest value outside on each side.
    const FieldCase cases[] = {
        {-2147483648LL, std::nullopt},
        {2147483647, std::nullopt},
        {2147483648LL, "Illegal to set field tcpKeepAliveInterval (8) of x.SocketConfig to value (2147483648): out of range for signed 32-bit int"},
        {-2147483649LL, "Illegal to set field tcpKeepAliveInterval (8) of x.SocketConfig to value (-2147483649): out of range for signed 32-bit int"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        x::SocketConfig socket;
        try {
            socket.set_tcpkeepaliveinterval(core_api::toInt32(socket, x::SocketConfig::kTcpKeepAliveIntervalFieldNumber, c.value));
            EXPECT_FALSE(c.error);
            EXPECT_EQ(socket.tcpkeepaliveinterval(), c.value);
        } catch (const engine::AppError& error) {
            ASSERT_TRUE(c.error);
            EXPECT_EQ(error.text().toStdString(), *c.error);
        }
    }
}

// Cut to 32 bits, 2^63 becomes 0 and 2^64 - 1 becomes 4294967295, both of which look valid; read
// as signed 64-bit, both turn negative. The check has to see the unsigned value as it was given.
TEST(CheckedInt, UnsignedSourcesAreCheckedWithoutWrapping) {
    x::SocketConfig socket;
    EXPECT_THROW(core_api::toInt32(socket, x::SocketConfig::kTcpKeepAliveIntervalFieldNumber, std::uint64_t{1} << 63),
                 engine::AppError);
    EXPECT_THROW(core_api::toUint32(socket, x::SocketConfig::kMarkFieldNumber, ~std::uint64_t{0}), engine::AppError);
    EXPECT_EQ(core_api::toUint32(socket, x::SocketConfig::kMarkFieldNumber, 7u), 7u);
}

// List elements have no field to name, so the text gives the value alone and the code is "range"
// instead of "invalid-argument".
TEST(CheckedInt, ListElementsUseTheRangeErrorText) {
    const struct {
        std::int64_t value;
        bool isSigned;
        std::optional<std::string> error;
    } cases[] = {
        {0, false, std::nullopt},
        {4294967295, false, std::nullopt},
        {-1, false, "Value (-1) is not an unsigned int32"},
        {4294967296, false, "Value (4294967296) is not an unsigned int32"},
        {-2147483648LL, true, std::nullopt},
        {2147483648LL, true, "Value (2147483648) is not a signed int32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        x::SelectorConfig selector;
        try {
            // The signed rows check only the returned value; the unsigned ones also pass through a
            // real list.
            if (c.isSigned) {
                EXPECT_EQ(core_api::toInt32(c.value), c.value);
            } else {
                selector.add_landhandlers(core_api::toUint32(c.value));
                EXPECT_EQ(selector.landhandlers(0), static_cast<std::uint64_t>(c.value));
            }
            EXPECT_FALSE(c.error);
        } catch (const engine::AppError& error) {
            ASSERT_TRUE(c.error);
            EXPECT_EQ(error.text().toStdString(), *c.error);
            EXPECT_EQ(error.codeName(), "range");
            // The conversion failed before the element was added, so the list stays empty.
            EXPECT_EQ(selector.landhandlers_size(), 0);
        }
    }
}

// The value 1 fits in both types, so what is refused is the field number: a field must be of
// exactly the kind that the function converts to, and port is unsigned.
TEST(CheckedInt, NamingAFieldOfAnotherKindIsAProgrammingError) {
    x::OutboundHandlerConfig node;
    EXPECT_THROW(core_api::toUint32(node, x::OutboundHandlerConfig::kTagFieldNumber, 1), std::logic_error);
    EXPECT_THROW(core_api::toInt32(node, x::OutboundHandlerConfig::kPortFieldNumber, 1), std::logic_error);
    EXPECT_THROW(core_api::toUint32(node, 99, 1), std::logic_error);
}

} // namespace
