#include "platform/base/PropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Crypto.h"
#include "platform/base/Utf16.h"

namespace base {

namespace {

constexpr double kMacEpochOffset = 978307200.0; // 2001-01-01 in Unix seconds
constexpr int kMaxDepth = 256;                  // deeper nesting is refused, not recursed into

struct PlistFree {
    void operator()(plist_t p) const {
        if (p) plist_free(p);
    }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

uint64_t readBigEndian(const unsigned char* p, unsigned size) {
    uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i) v = (v << 8) | p[i];
    return v;
}

// libplist asserts, and so ends the process, when a text or key of a binary list holds a NUL
// character (and on raw NUL bytes in XML text). Such bytes are refused before they reach it; a
// binary list whose object table cannot be walked is refused as well.
bool textsAreSafeToParse(std::string_view bytes) {
    constexpr std::string_view kMagic = "bplist00";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (bytes.substr(0, kMagic.size()) != kMagic) return bytes.find('\0') == std::string_view::npos;
    constexpr size_t kTrailer = 32;
    if (n < kMagic.size() + kTrailer) return false;
    const unsigned char* trailer = p + n - kTrailer;
    const unsigned offsetSize = trailer[6];
    const uint64_t objects = readBigEndian(trailer + 8, 8);
    const uint64_t table = readBigEndian(trailer + 24, 8);
    const size_t end = n - kTrailer;
    if (offsetSize == 0 || offsetSize > 8 || table < kMagic.size() || table > end) return false;
    if (objects > (end - table) / offsetSize) return false;
    for (uint64_t i = 0; i < objects; ++i) {
        const uint64_t at = readBigEndian(p + table + i * offsetSize, offsetSize);
        if (at < kMagic.size() || at >= end) return false;
        const unsigned marker = p[at];
        const unsigned kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6) continue; // ASCII and UTF-16 texts (keys are texts too)
        uint64_t count = marker & 0xF;
        uint64_t pos = at + 1;
        if (count == 0xF) {
            if (pos >= end || (p[pos] >> 4) != 0x1 || (p[pos] & 0xF) > 3) return false;
            const unsigned size = 1u << (p[pos] & 0xF);
            if (pos + 1 + size > end) return false;
            count = readBigEndian(p + pos + 1, size);
            pos += 1 + size;
        }
        const uint64_t unit = kind == 0x5 ? 1 : 2;
        if (count > (end - pos) / unit) return false;
        for (uint64_t c = 0; c < count; ++c) {
            const unsigned char* u = p + pos + c * unit;
            if (u[0] == 0 && (unit == 1 || u[1] == 0)) return false;
        }
    }
    return true;
}

// Texts are UTF-8 everywhere else: a byte that is not (an "ASCII" text of a binary list may hold
// any byte) becomes U+FFFD instead of travelling on into JSON and logs.
std::string validUtf8(std::string text) {
    for (unsigned char c : text)
        if (c >= 0x80) {
            std::string clean = fromUtf16(toUtf16(text));
            return clean == text ? text : clean;
        }
    return text;
}

// A text node's characters, read without libplist's asserting accessors; false when it holds a NUL.
bool readText(plist_t node, Value& out) {
    uint64_t length = 0;
    const char* s = plist_get_string_ptr(node, &length);
    if (!s) {
        out = std::string();
        return true;
    }
    const size_t shown = ::strnlen(s, static_cast<size_t>(length));
    if (shown != length) return false;
    out = validUtf8(std::string(s, shown));
    return true;
}

bool toValue(plist_t node, Value& out, int depth) {
    if (!node || depth > kMaxDepth) return false;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        out = Value::object();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return true;
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, it, &key, &child);
            if (!child) {
                free(key);
                break;
            }
            Value v;
            if (key && toValue(child, v, depth + 1)) out[validUtf8(key)] = std::move(v);
            else ok = false;
            free(key);
            if (!ok) break;
        }
        free(it);
        return ok;
    }
    case PLIST_ARRAY: {
        // Walked by iterator: fetching item i by its index costs a walk of the list in libplist.
        out = Value::array();
        out.get_ref<Value::array_t&>().reserve(plist_array_get_size(node));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        if (!it) return true;
        bool ok = true;
        for (;;) {
            plist_t child = nullptr;
            plist_array_next_item(node, it, &child);
            if (!child) break;
            Value v;
            if (!toValue(child, v, depth + 1)) {
                ok = false;
                break;
            }
            out.push_back(std::move(v));
        }
        free(it);
        return ok;
    }
    case PLIST_STRING: return readText(node, out);
    case PLIST_KEY: {
        // A lone key as the root (XML allows it); its bytes were checked before parsing.
        char* s = nullptr;
        plist_get_key_val(node, &s);
        out = validUtf8(s ? std::string(s) : std::string());
        free(s);
        return true;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // libplist keeps signed integers in the same node type, two's complement.
        out = static_cast<int64_t>(v);
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        if (!std::isfinite(d)) d = 0;
        out = d;
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = b != 0;
        return true;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        out = kMacEpochOffset + sec + usec / 1e6;
        return true;
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t len = 0;
        plist_get_data_val(node, &d, &len);
        out = base64Encode(std::string_view(d ? d : "", d ? len : 0));
        free(d);
        return true;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        out = static_cast<int64_t>(v);
        return true;
    }
    default: return false;
    }
}

// Null values have no plist form: the caller skips them.
plist_t fromValue(const Value& v, int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (v.type()) {
    case Value::value_t::object: {
        plist_t dict = plist_new_dict();
        for (auto it = v.begin(); it != v.end(); ++it)
            if (plist_t child = fromValue(it.value(), depth + 1)) plist_dict_set_item(dict, it.key().c_str(), child);
        return dict;
    }
    case Value::value_t::array: {
        plist_t arr = plist_new_array();
        for (const auto& item : v)
            if (plist_t child = fromValue(item, depth + 1)) plist_array_append_item(arr, child);
        return arr;
    }
    case Value::value_t::string: return plist_new_string(v.get_ref<const std::string&>().c_str());
    case Value::value_t::boolean: return plist_new_bool(v.get<bool>() ? 1 : 0);
    case Value::value_t::number_integer: return plist_new_uint(static_cast<uint64_t>(v.get<int64_t>()));
    case Value::value_t::number_unsigned: {
        // The file's integers are signed 64-bit: a larger one is kept as the nearest real, not as a negative.
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return plist_new_real(static_cast<double>(u));
        return plist_new_uint(u);
    }
    case Value::value_t::number_float: {
        double d = v.get<double>();
        if (!std::isfinite(d)) d = 0;
        if (std::trunc(d) == d && std::fabs(d) < 9.0e15) return plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(d)));
        return plist_new_real(d);
    }
    default: return nullptr;
    }
}

// The binary format written straight from a Value, in time linear in its size: libplist's writer grows its
// output a page at a time and slows down faster than the list grows (a store of thousands of records).
// Texts are kept once each (keys and repeated values share one object); what libplist would not store is
// left out the same way (null, too deep, a text's part after a NUL).
class BinaryWriter {
public:
    // A dictionary of `head` followed by `extraKey` -> `extra` (an archive's root beside its header).
    std::string write(const Value& head, const char* extraKey = nullptr, const Value* extra = nullptr) {
        if (!extraKey) {
            if (flatten(head, 0) == kNone) add(Object{Kind::Dict}); // a bare null still gives a readable file
        } else {
            const uint64_t top = add(Object{Kind::Dict});
            std::vector<std::pair<uint64_t, uint64_t>> entries;
            for (auto it = head.begin(); it != head.end(); ++it)
                if (uint64_t v = flatten(it.value(), 1); v != kNone) entries.emplace_back(text(it.key()), v);
            if (extraKey && extra)
                if (uint64_t v = flatten(*extra, 1); v != kNone) entries.emplace_back(text(extraKey), v);
            setEntries(top, entries);
        }
        return encode();
    }

private:
    static constexpr uint64_t kNone = ~uint64_t(0);
    enum class Kind { Dict, Array, Text, Integer, Real, Bool };
    struct Object {
        Kind kind;
        std::string_view text{};
        int64_t integer = 0;
        double real = 0;
        std::vector<uint64_t> refs{}; // a dictionary: its keys, then its values
    };

    uint64_t add(Object o) {
        objects_.push_back(std::move(o));
        return objects_.size() - 1;
    }
    uint64_t text(std::string_view t) {
        t = t.substr(0, t.find('\0'));
        auto [it, fresh] = texts_.try_emplace(t, objects_.size());
        if (fresh) add(Object{Kind::Text, t});
        return it->second;
    }
    void setEntries(uint64_t dict, const std::vector<std::pair<uint64_t, uint64_t>>& entries) {
        auto& refs = objects_[dict].refs;
        refs.reserve(entries.size() * 2);
        for (auto& e : entries) refs.push_back(e.first);
        for (auto& e : entries) refs.push_back(e.second);
    }
    uint64_t flatten(const Value& v, int depth) {
        if (depth > kMaxDepth) return kNone;
        switch (v.type()) {
        case Value::value_t::object: {
            const uint64_t me = add(Object{Kind::Dict});
            std::vector<std::pair<uint64_t, uint64_t>> entries;
            entries.reserve(v.size());
            for (auto it = v.begin(); it != v.end(); ++it)
                if (uint64_t c = flatten(it.value(), depth + 1); c != kNone) entries.emplace_back(text(it.key()), c);
            setEntries(me, entries);
            return me;
        }
        case Value::value_t::array: {
            const uint64_t me = add(Object{Kind::Array});
            std::vector<uint64_t> refs;
            refs.reserve(v.size());
            for (const auto& item : v)
                if (uint64_t c = flatten(item, depth + 1); c != kNone) refs.push_back(c);
            objects_[me].refs = std::move(refs);
            return me;
        }
        case Value::value_t::string: return text(v.get_ref<const std::string&>());
        case Value::value_t::boolean: return add(Object{Kind::Bool, {}, v.get<bool>() ? 1 : 0});
        case Value::value_t::number_integer: return add(Object{Kind::Integer, {}, v.get<int64_t>()});
        case Value::value_t::number_unsigned: {
            const uint64_t u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return add(Object{Kind::Real, {}, 0, static_cast<double>(u)});
            return add(Object{Kind::Integer, {}, static_cast<int64_t>(u)});
        }
        case Value::value_t::number_float: {
            double d = v.get<double>();
            if (!std::isfinite(d)) d = 0;
            if (std::trunc(d) == d && std::fabs(d) < 9.0e15) return add(Object{Kind::Integer, {}, static_cast<int64_t>(d)});
            return add(Object{Kind::Real, {}, 0, d});
        }
        default: return kNone;
        }
    }

    static unsigned bytesFor(uint64_t n) { return n <= 0xFF ? 1 : n <= 0xFFFF ? 2 : n <= 0xFFFFFFFFu ? 4 : 8; }
    void bigEndian(uint64_t v, unsigned size) {
        for (unsigned i = size; i-- > 0;) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void integer(int64_t v) {
        // Negative numbers take eight bytes, as readers take them as signed only there.
        const unsigned size = v < 0 ? 8 : bytesFor(static_cast<uint64_t>(v));
        out_.push_back(static_cast<char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
        bigEndian(static_cast<uint64_t>(v), size);
    }
    void marker(unsigned kind, uint64_t count) {
        if (count < 15) {
            out_.push_back(static_cast<char>(kind << 4 | count));
        } else {
            out_.push_back(static_cast<char>(kind << 4 | 0xF));
            integer(static_cast<int64_t>(count));
        }
    }
    std::string encode() {
        const unsigned refSize = bytesFor(objects_.size());
        out_ = "bplist00";
        std::vector<uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const auto& o : objects_) {
            offsets.push_back(out_.size());
            switch (o.kind) {
            case Kind::Bool: out_.push_back(o.integer ? '\x09' : '\x08'); break;
            case Kind::Integer: integer(o.integer); break;
            case Kind::Real: {
                out_.push_back('\x23');
                uint64_t bits;
                std::memcpy(&bits, &o.real, sizeof bits);
                bigEndian(bits, 8);
                break;
            }
            case Kind::Text: {
                bool ascii = true;
                for (unsigned char c : o.text) ascii = ascii && c < 0x80;
                if (ascii) {
                    marker(0x5, o.text.size());
                    out_.append(o.text);
                } else {
                    const std::u16string units = toUtf16(o.text);
                    marker(0x6, units.size());
                    for (char16_t u : units) bigEndian(u, 2);
                }
                break;
            }
            case Kind::Array:
                marker(0xA, o.refs.size());
                for (uint64_t r : o.refs) bigEndian(r, refSize);
                break;
            case Kind::Dict:
                marker(0xD, o.refs.size() / 2);
                for (uint64_t r : o.refs) bigEndian(r, refSize);
                break;
            }
        }
        const uint64_t table = out_.size();
        const unsigned offsetSize = bytesFor(table);
        for (uint64_t at : offsets) bigEndian(at, offsetSize);
        out_.append(6, '\0');
        out_.push_back(static_cast<char>(offsetSize));
        out_.push_back(static_cast<char>(refSize));
        bigEndian(objects_.size(), 8);
        bigEndian(0, 8); // the top object is the first
        bigEndian(table, 8);
        return std::move(out_);
    }

    std::vector<Object> objects_;
    std::unordered_map<std::string_view, uint64_t> texts_;
    std::string out_;
};

const char* kArchiver = "QuibraKeyedArchiver";

} // namespace

std::optional<Value> PropertyList::parse(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    if (!textsAreSafeToParse(bytes)) return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    PlistPtr root(raw);
    if (!root) return std::nullopt;
    Value v;
    if (!toValue(root.get(), v, 0)) return std::nullopt;
    return v;
}

std::optional<Value> PropertyList::readFile(const std::string& path) {
    auto bytes = readFileBytes(path);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

namespace {
std::string serializeNode(const PlistPtr& root, PropertyList::Format format) {
    char* out = nullptr;
    uint32_t len = 0;
    std::string bytes;
    if (format == PropertyList::Format::Binary) {
        plist_to_bin(root.get(), &out, &len);
        if (out) bytes.assign(out, len);
        plist_to_bin_free(out);
    } else {
        plist_to_xml(root.get(), &out, &len);
        if (out) bytes.assign(out, len);
        plist_to_xml_free(out);
    }
    return bytes;
}
} // namespace

std::string PropertyList::serialize(const Value& value, Format format) {
    if (format == Format::Binary) return BinaryWriter().write(value);
    PlistPtr root(fromValue(value, 0));
    if (!root) root.reset(plist_new_dict()); // a bare null still gives a readable file
    return serializeNode(root, format);
}

std::string PropertyList::serializeTexts(const std::vector<std::string>& texts, Format format) {
    PlistPtr root(plist_new_array());
    for (const auto& t : texts) plist_array_append_item(root.get(), plist_new_string(t.c_str()));
    return serializeNode(root, format);
}

bool PropertyList::writeTexts(const std::vector<std::string>& texts, const std::string& path, Format format) {
    std::string bytes = serializeTexts(texts, format);
    if (bytes.empty()) return false;
    return writeFileAtomically(path, bytes);
}

bool PropertyList::writeFile(const Value& value, const std::string& path, Format format) {
    std::string bytes = serialize(value, format);
    if (bytes.empty()) return false;
    return writeFileAtomically(path, bytes);
}

std::string PropertyList::archiveObject(const Value& root, const std::string& classTag) {
    // The root is written beside the header, not copied into it: a store of thousands of records is not copied
    // once more on its way to the file.
    const Value head{{"$archiver", kArchiver}, {"$version", 1}, {"$class", classTag}};
    return BinaryWriter().write(head, "$root", &root);
}

Value PropertyList::unarchiveObject(const std::string& bytes, const std::string& classTag) {
    auto archive = parse(bytes);
    if (!archive || !archive->is_object()) return nullptr;
    const Value& archiver = member(*archive, "$archiver");
    const Value& tag = member(*archive, "$class");
    if (!archiver.is_string() || archiver.get<std::string>() != kArchiver) return nullptr;
    if (!tag.is_string() || tag.get<std::string>() != classTag) return nullptr;
    auto found = archive->find("$root");
    if (found == archive->end()) return nullptr;
    if (found->is_array()) {
        for (const auto& item : *found)
            if (!item.is_object()) return nullptr;
    } else if (!found->is_object()) {
        return nullptr;
    }
    return std::move(*found);
}

bool PropertyList::archiveRootObjectToFile(const Value& root, const std::string& classTag, const std::string& path) {
    return writeFileAtomically(path, archiveObject(root, classTag));
}

Value PropertyList::unarchiveObjectWithFile(const std::string& path, const std::string& classTag) {
    auto bytes = readFileBytes(path);
    if (!bytes) return nullptr;
    return unarchiveObject(*bytes, classTag);
}

} // namespace base
