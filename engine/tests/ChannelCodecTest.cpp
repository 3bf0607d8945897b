#include "channels/StandardCodec.h"

#include "AppError.h"

#include <gtest/gtest.h>

using engine::AppError;
using namespace engine::channels;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

const char kBypass[] =
    "localhost;127.*;10.*;172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;172.21.*;172.22.*;"
    "172.23.*;172.24.*;172.25.*;172.26.*;172.27.*;172.28.*;172.29.*;172.30.*;172.31.*;192.168.*";

StandardCodec appCodec() { return StandardCodec(CodecOptions{true, {129}}); }

struct VectorCase {
    const char* name;
    Value value;
    QByteArray bytes;
    bool alwaysInt64;
};

void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }

class CodecVectors : public ::testing::TestWithParam<VectorCase> {};

TEST_P(CodecVectors, EncodesAndDecodesBothWays) {
    const VectorCase& c = GetParam();
    const StandardCodec codec(CodecOptions{c.alwaysInt64, {129}});
    EXPECT_EQ(codec.encode(c.value).toHex(' '), c.bytes.toHex(' '));
    EXPECT_EQ(codec.decode(c.bytes), c.value) << describe(codec.decode(c.bytes)).toStdString();
}

QByteArray setSystemProxyBytes() {
    QByteArray b = hex("0C01810C03070E") + "127.0.0.1:1080" + hex("0007AE") + kBypass;
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    All, CodecVectors,
    ::testing::Values(
        VectorCase{"disable_dns_seven_as_int64", ValueList{7}, hex("0C010407000000000000 00"), true},
        VectorCase{"admin_reply_true", ValueList{true}, hex("0C0101"), true},
        VectorCase{"compact_int32", ValueList{7}, hex("0C010307000000"), false},
        VectorCase{"large_int_needs_64", Value(std::int64_t{1} << 40), hex("040000000000010000"), false},
        VectorCase{"negative_int32", Value(-2), hex("03FEFFFFFF"), false},
        VectorCase{"null_and_false", ValueList{nullptr, false}, hex("0C020002"), true},
        VectorCase{"utf8_text", Value(QStringLiteral("代理")), hex("0706E4BBA3E79086"), true},
        VectorCase{"float64_aligned", ValueList{1.5}, hex("0C0106 0000000000 000000000000F83F"), true},
        VectorCase{"empty_list", ValueList{}, hex("0C00"), true},
        VectorCase{"map", ValueMap{{Value("a"), Value(true)}}, hex("0D01070161 01"), true},
        VectorCase{"uint8_list", Value(QByteArray::fromHex("0102")), hex("08020102"), true},
        VectorCase{"int32_list_aligned", Value(std::vector<std::int32_t>{1}), hex("0901 0000 01000000"), true},
        VectorCase{"empty_uint8_list", Value(QByteArray()), hex("0800"), true},
        VectorCase{"empty_int32_list_padded", Value(std::vector<std::int32_t>{}), hex("0900 0000"), true},
        VectorCase{"empty_int64_list_padded", Value(std::vector<std::int64_t>{}), hex("0A00 000000000000"), true},
        VectorCase{"empty_float32_list_padded", Value(std::vector<float>{}), hex("0E00 0000"), true},
        VectorCase{"empty_float64_list_padded", Value(std::vector<double>{}), hex("0B00 000000000000"), true},
        VectorCase{"set_system_proxy",
                   ValueList{CustomValue{129, {Value("127.0.0.1:1080"), Value(), Value(kBypass)}}},
                   setSystemProxyBytes(), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StandardCodec, WritesSizesInOneThreeOrFiveBytes) {
    const StandardCodec codec = appCodec();
    for (const auto& [length, header] : std::vector<std::pair<int, QByteArray>>{
             {253, hex("07FD")}, {254, hex("07FEFE00")}, {65535, hex("07FEFFFF")},
             {65536, hex("07FF00000100")}}) {
        SCOPED_TRACE(length);
        const Value text(QString(length, QLatin1Char('x')));
        const QByteArray bytes = codec.encode(text);
        EXPECT_EQ(bytes.left(header.size()).toHex(), header.toHex());
        EXPECT_EQ(bytes.size(), header.size() + length);
        EXPECT_EQ(codec.decode(bytes), text);
    }
}

TEST(StandardCodec, NullIsSentAsNoMessage) {
    const StandardCodec codec = appCodec();
    EXPECT_FALSE(codec.encodeMessage(Value()).has_value());
    EXPECT_TRUE(codec.decodeMessage(std::nullopt).isNull());
    EXPECT_EQ(codec.encodeMessage(ValueList{}), hex("0C00"));
}

TEST(StandardCodec, RoundTripsNestedValues) {
    const StandardCodec codec(CodecOptions{false, {129}});
    const Value value = ValueList{
        Value(ValueMap{{Value(1), Value(ValueList{Value("x"), Value(2.25)})}}),
        Value(std::vector<std::int64_t>{1, -1}), Value(std::vector<double>{0.5}),
        Value(std::vector<float>{2.0f}), Value(std::numeric_limits<std::int64_t>::min()),
        Value(CustomValue{129, {Value(), Value(), Value("b")}})};
    EXPECT_EQ(codec.decode(codec.encode(value)), value);
}

struct MalformedCase {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedInput : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInput, ThrowsInsteadOfReadingPastTheEnd) {
    EXPECT_THROW(appCodec().decode(GetParam().bytes), AppError);
}

QByteArray deeplyNested() {
    QByteArray b;
    for (int i = 0; i < 10000; ++i) b += hex("0C01");
    return b + hex("00");
}

INSTANTIATE_TEST_SUITE_P(
    All, MalformedInput,
    ::testing::Values(MalformedCase{"empty", QByteArray()},
                      MalformedCase{"truncated_int64", hex("040700")},
                      MalformedCase{"list_longer_than_input", hex("0C05 00")},
                      MalformedCase{"huge_list_size", hex("0CFFFFFFFFFF")},
                      MalformedCase{"huge_typed_array", hex("0AFFFFFFFF0F 000000")},
                      MalformedCase{"text_past_end", hex("070A6162")},
                      MalformedCase{"invalid_utf8", hex("0702C328")},
                      MalformedCase{"unknown_type", hex("0C0105")},
                      MalformedCase{"unknown_custom_type", hex("820C00")},
                      MalformedCase{"custom_without_list", hex("8101")},
                      MalformedCase{"trailing_bytes", hex("0C0000")},
                      MalformedCase{"nested_too_deeply", deeplyNested()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StandardCodec, RefusesToEncodeACustomTypeItDoesNotKnow) {
    const StandardCodec plain;
    EXPECT_THROW(plain.encode(Value(CustomValue{129, {}})), AppError);
}

} // namespace
