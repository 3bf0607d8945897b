/*
 * Turns Value trees into bytes and back. Writer and Reader mirror each other: a type byte, a size
 * where the type needs one, padding before doubles and number arrays, then the content, with
 * recursion for lists, maps and custom fields. encode() and decode() carry exactly one value,
 * while the sequence forms put several end to end without a count. Input that does not fit the
 * format throws AppError.
 */
#include "channels/StandardCodec.h"

#include "AppError.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstring>

namespace engine::channels {
namespace {

// raw() and array() copy memory as it stands in both directions, so the host's byte order becomes
// the wire's.
static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

// These numbers are the wire bytes, so changing one breaks the exchange with the other end. The
// reader rejects a byte that is neither listed here nor a known custom type.
enum Type : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
};

// Deeper nesting than any API here uses; it keeps a hostile message from exhausting the stack.
constexpr int kMaxDepth = 64;

[[noreturn]] void corrupted(const QString& what) {
    throw AppError(QStringLiteral("Message corrupted: ") + what);
}

class Writer {
public:
    explicit Writer(const CodecOptions& options) : m_options(options) {}

    QByteArray take() { return std::move(m_out); }

    void value(const Value& v) {
        const auto& s = v.storage();
        if (std::holds_alternative<Null>(s)) {
            byte(kNull);
        } else if (const auto* b = std::get_if<bool>(&s)) {
            byte(*b ? kTrue : kFalse);
        } else if (const auto* i = std::get_if<std::int64_t>(&s)) {
            // Unless alwaysInt64 is set, the value picks the width: 2147483647 takes 5 bytes as
            // kInt32, 2147483648 takes 9 as kInt64. The reader turns both into std::int64_t.
            if (!m_options.alwaysInt64 && *i >= INT32_MIN && *i <= INT32_MAX) {
                byte(kInt32);
                raw(static_cast<std::int32_t>(*i));
            } else {
                byte(kInt64);
                raw(*i);
            }
        } else if (const auto* d = std::get_if<double>(&s)) {
            byte(kFloat64);
            // Padding follows the type byte and counts from the start of the output: a lone double
            // has its type at offset 0, seven zeros, then its bytes from offset 8, 16 in all.
            align(8);
            raw(*d);
        } else if (const auto* text = std::get_if<QString>(&s)) {
            const QByteArray utf8 = text->toUtf8();
            byte(kString);
            size(utf8.size());
            m_out.append(utf8);
        } else if (const auto* bytes = std::get_if<QByteArray>(&s)) {
            byte(kUint8List);
            size(bytes->size());
            m_out.append(*bytes);
        } else if (const auto* v32 = std::get_if<std::vector<std::int32_t>>(&s)) {
            array(kInt32List, *v32);
        } else if (const auto* v64 = std::get_if<std::vector<std::int64_t>>(&s)) {
            array(kInt64List, *v64);
        } else if (const auto* f32 = std::get_if<std::vector<float>>(&s)) {
            array(kFloat32List, *f32);
        } else if (const auto* f64 = std::get_if<std::vector<double>>(&s)) {
            array(kFloat64List, *f64);
        } else if (const auto* list = std::get_if<ValueList>(&s)) {
            byte(kList);
            size(list->size());
            for (const Value& item : *list) value(item);
        } else if (const auto* map = std::get_if<ValueMap>(&s)) {
            byte(kMap);
            size(map->size());
            for (const auto& [k, item] : *map) {
                value(k);
                value(item);
            }
        } else {
            const auto& custom = std::get<CustomValue>(s);
            const auto& known = m_options.customTypes;
            if (std::find(known.begin(), known.end(), custom.type) == known.end())
                throw AppError(QStringLiteral("No codec for custom type %1").arg(custom.type));
            byte(custom.type);
            // Writes a kList byte, the count and the fields, which is why the reader expects kList
            // right after a custom type.
            value(Value(custom.fields));
        }
    }

private:
    void byte(std::uint8_t b) { m_out.append(static_cast<char>(b)); }

    template <typename T>
    void raw(T v) {
        char buffer[sizeof(T)];
        std::memcpy(buffer, &v, sizeof(T));
        m_out.append(buffer, sizeof(T));
    }

    // One byte below 254, otherwise a marker and a wider number: 253 is FD, 254 is FE FE 00 and
    // 65536 is FF 00 00 01 00.
    void size(std::size_t n) {
        if (n < 254) {
            byte(static_cast<std::uint8_t>(n));
        } else if (n <= 0xffff) {
            byte(254);
            raw(static_cast<std::uint16_t>(n));
        } else {
            byte(255);
            raw(static_cast<std::uint32_t>(n));
        }
    }

    void align(int alignment) {
        const auto mod = m_out.size() % alignment;
        if (mod != 0) m_out.append(static_cast<qsizetype>(alignment - mod), '\0');
    }

    template <typename T>
    void array(std::uint8_t type, const std::vector<T>& values) {
        byte(type);
        size(values.size());
        // Aligned after the size, so 64-bit elements at the start of a message begin at offset 8,
        // behind the type, a one-byte size and six zeros. An empty array is padded too, and the
        // reader skips the same bytes.
        align(sizeof(T));
        m_out.append(reinterpret_cast<const char*>(values.data()),
                     static_cast<qsizetype>(values.size() * sizeof(T)));
    }

    const CodecOptions& m_options;
    QByteArray m_out;
};

class Reader {
public:
    Reader(const QByteArray& in, const CodecOptions& options) : m_in(in), m_options(options) {}

    bool atEnd() const { return m_pos == m_in.size(); }

    Value value(int depth) {
        // Top-level values have depth 0 and each container adds one, so a value inside 64 nested
        // lists is still read and one inside 65 throws.
        if (depth > kMaxDepth) corrupted(QStringLiteral("nested too deeply"));
        const std::uint8_t type = byte();
        switch (type) {
        case kNull: return Value();
        case kTrue: return Value(true);
        case kFalse: return Value(false);
        case kInt32: return Value(raw<std::int32_t>());
        case kInt64: return Value(raw<std::int64_t>());
        case kFloat64: align(8); return Value(raw<double>());
        case kString: return Value(text(size()));
        case kUint8List: {
            const std::size_t n = size();
            return Value(bytes(n));
        }
        case kInt32List: return Value(array<std::int32_t>());
        case kInt64List: return Value(array<std::int64_t>());
        case kFloat32List: return Value(array<float>());
        case kFloat64List: return Value(array<double>());
        case kList: return Value(list(depth));
        case kMap: {
            const std::size_t n = size();
            need(n * 2);  // every key and value takes at least one byte
            ValueMap map;
            map.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                // Key and item are read in separate statements because function arguments have no
                // fixed order of evaluation, and the key comes first on the wire.
                Value key = value(depth + 1);
                Value item = value(depth + 1);
                map.emplace_back(std::move(key), std::move(item));
            }
            return Value(std::move(map));
        }
        default: break;
        }
        const auto& known = m_options.customTypes;
        if (type >= 128 && std::find(known.begin(), known.end(), type) != known.end()) {
            if (byte() != kList) corrupted(QStringLiteral("custom type %1 without its fields").arg(type));
            // The kList byte is already consumed, so list() goes on from the size. The fields lie
            // one level below the custom value, not two.
            return Value(CustomValue{type, list(depth)});
        }
        corrupted(QStringLiteral("unknown type %1 at offset %2").arg(type).arg(m_pos - 1));
    }

private:
    void need(std::size_t n) const {
        // Compares with the bytes left instead of adding n to m_pos, so a huge n cannot overflow
        // the sum and pass.
        if (n > static_cast<std::size_t>(m_in.size() - m_pos))
            corrupted(QStringLiteral("%1 bytes wanted at offset %2, %3 left")
                          .arg(n)
                          .arg(m_pos)
                          .arg(m_in.size() - m_pos));
    }

    std::uint8_t byte() {
        need(1);
        return static_cast<std::uint8_t>(m_in[m_pos++]);
    }

    template <typename T>
    T raw() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, m_in.constData() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return v;
    }

    std::size_t size() {
        const std::uint8_t first = byte();
        if (first < 254) return first;
        if (first == 254) return raw<std::uint16_t>();
        return raw<std::uint32_t>();
    }

    void align(int alignment) {
        // Offsets count from the start of the whole input, as in the writer; the skipped padding
        // bytes are not checked.
        const auto mod = m_pos % alignment;
        if (mod == 0) return;
        need(static_cast<std::size_t>(alignment - mod));
        m_pos += alignment - mod;
    }

    QByteArray bytes(std::size_t n) {
        need(n);
        QByteArray out = m_in.mid(m_pos, static_cast<qsizetype>(n));
        m_pos += static_cast<qsizetype>(n);
        return out;
    }

    QString text(std::size_t n) {
        const QByteArray utf8 = bytes(n);
        // Stateless makes a character cut off at the end an error instead of input kept for a next
        // call; ConvertInitialBom keeps a leading byte order mark in the text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        // decode() is lazy and the conversion to QString does the work, so hasError() tells
        // something only after this line.
        QString out = decoder.decode(utf8);
        if (decoder.hasError()) corrupted(QStringLiteral("a text that is not UTF-8"));
        return out;
    }

    template <typename T>
    std::vector<T> array() {
        const std::size_t n = size();
        align(sizeof(T));
        need(n * sizeof(T));
        std::vector<T> out(n);
        // An empty vector's data() may be null, which memcpy must not get even for no bytes.
        if (n != 0) std::memcpy(out.data(), m_in.constData() + m_pos, n * sizeof(T));
        m_pos += static_cast<qsizetype>(n * sizeof(T));
        return out;
    }

    ValueList list(int depth) {
        const std::size_t n = size();
        need(n);  // every item takes at least one byte
        ValueList out;
        // The count was checked first, so a short message that claims billions of items throws
        // before this allocates.
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) out.push_back(value(depth + 1));
        return out;
    }

    const QByteArray& m_in;
    const CodecOptions& m_options;
    qsizetype m_pos = 0;
};

} // namespace

StandardCodec::StandardCodec(CodecOptions options) : m_options(std::move(options)) {}

QByteArray StandardCodec::encode(const Value& value) const {
    Writer writer(m_options);
    writer.value(value);
    return writer.take();
}

Value StandardCodec::decode(const QByteArray& bytes) const {
    Reader reader(bytes, m_options);
    Value out = reader.value(0);
    // The one value must use up the input; decodeSequence() would read the same leftover bytes as
    // further values.
    if (!reader.atEnd()) corrupted(QStringLiteral("bytes left after the value"));
    return out;
}

QByteArray StandardCodec::encodeSequence(const ValueList& values) const {
    // One writer serves all values, so the padding of later ones counts from the start of the
    // sequence. Values encoded apart and then joined could have it in the wrong places.
    Writer writer(m_options);
    for (const Value& v : values) writer.value(v);
    return writer.take();
}

ValueList StandardCodec::decodeSequence(const QByteArray& bytes) const {
    // Empty input gives an empty list. Each value consumes at least its type byte, so the loop
    // reaches the end or throws.
    Reader reader(bytes, m_options);
    ValueList out;
    while (!reader.atEnd()) out.push_back(reader.value(0));
    return out;
}

std::optional<QByteArray> StandardCodec::encodeMessage(const Value& value) const {
    // Null travels as no message instead of a single kNull byte; decodeMessage() gives null for
    // either.
    if (value.isNull()) return std::nullopt;
    return encode(value);
}

Value StandardCodec::decodeMessage(const std::optional<QByteArray>& message) const {
    if (!message) return Value();
    return decode(*message);
}

} // namespace engine::channels
