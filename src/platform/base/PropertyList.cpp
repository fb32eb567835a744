#include "platform/base/PropertyList.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <plist/plist.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Crypto.h"
#include "platform/base/Utf16.h"

namespace base {

namespace {

constexpr double kMacEpochOffset = 978307200.0; // 2001-01-01 in Unix seconds
// Values nest at most 256 levels (depths 0 to 255), deeper is refused, not recursed into: with its <plist>
// that is 257 elements, as deep as the XML reader lets libxml2 read.
constexpr int kMaxDepth = 255;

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

// XML lists are read by libxml2 and the value is built from the tree it read. Nesting is bounded while it
// reads (an element past the values' depth ends the read; libxml2 reads without recursion), and so are the
// attributes of a tag, before it reads them (see fewAttributes): nothing else judges the bytes.
//
// The XML writer (libplist) writes a text's characters as they are, and some are not XML's: libxml2 refuses
// C0 controls other than tab, newline and carriage return, and U+FFFE and U+FFFF, and turns a carriage return
// in text into a newline. Those characters go through the parse as stand-ins, the first code points of the
// private-use plane, and are put back in the texts read; the document's own characters among those code points
// go through behind an escape, one of them too, so any text reads back whatever it holds. A carriage return only
// gets one inside the text of a <string> or <key> as the writer writes them; elsewhere it is white space between
// markup. Bytes that are not UTF-8 become U+FFFD each, as texts always did. This pass only decides which
// characters a text keeps; a document it misjudges is at worst refused by libxml2.
class XmlCharacters {
public:
    // False when the document holds a NUL.
    bool prepare(const std::string& bytes) {
        if (bytes.find('\0') != std::string::npos) return false;
        document_ = validUtf8(bytes);
        bool needed = false;
        forEachCharacter([&](size_t, char32_t c, bool inText) { needed = needed || standsIn(c, inText); });
        if (!needed) return true;
        std::string mapped;
        mapped.reserve(document_.size() + 64);
        size_t copied = 0;
        forEachCharacter([&](size_t at, char32_t c, bool inText) {
            if (c >= kFirst && c < kFirst + kStandIns) {
                mapped.append(document_, copied, at - copied);
                appendUtf8(mapped, kEscape);
                copied = at;
            } else if (standsIn(c, inText)) {
                mapped.append(document_, copied, at - copied);
                appendUtf8(mapped, kFirst + (c < 0x20 ? c : 0x20 + (c - 0xFFFE)));
                copied = at + (c < 0x80 ? 1 : 3);
            }
        });
        mapped.append(document_, copied);
        document_ = std::move(mapped);
        mapped_ = true;
        return true;
    }
    const std::string& document() const { return document_; }

    // A text as libxml2 read it, with the characters the stand-ins stood for.
    std::string restore(std::string text) const {
        if (!mapped_) return text;
        std::string out;
        size_t copied = 0;
        for (size_t i = 0; i + 3 < text.size(); ++i) {
            if (static_cast<unsigned char>(text[i]) != 0xF3) continue;
            const char32_t c = privateUse(text, i);
            if (c < kFirst || c >= kFirst + kStandIns) continue;
            out.append(text, copied, i - copied);
            if (c == kEscape) {
                copied = i + 4; // the character behind it is kept as it is
                i += 7;
                continue;
            }
            appendUtf8(out, c - kFirst < 0x20 ? c - kFirst : 0xFFFE + (c - kFirst - 0x20));
            copied = i + 4;
            i += 3;
        }
        if (copied == 0) return text;
        out.append(text, copied);
        return out;
    }

private:
    // U+F0000 to U+F001F stand for the controls, U+F0020 and U+F0021 for U+FFFE and U+FFFF; U+F0022 escapes.
    static constexpr char32_t kFirst = 0xF0000, kEscape = kFirst + 0x22, kStandIns = 0x23;

    // The code point of the private-use plane whose UTF-8 starts at text[i], or 0.
    static char32_t privateUse(std::string_view text, size_t i) {
        const auto b = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
        if (b(0) != 0xF3 || b(1) < 0xB0 || b(1) > 0xBF) return 0;
        return 0xC0000 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
    static bool standsIn(char32_t c, bool inText) {
        if (c == '\r') return inText;
        return (c < 0x20 && c != '\t' && c != '\n') || c == 0xFFFE || c == 0xFFFF;
    }
    // Each control character, U+FFFE, U+FFFF and private-use code point of the document, at its byte offset,
    // and whether it lies in the text of a <string> or <key> (as far as a carriage return's stand-in goes).
    template <typename Fn>
    void forEachCharacter(Fn&& fn) const {
        const std::string& d = document_;
        std::string_view closing;
        for (size_t i = 0; i < d.size(); ++i) {
            const auto c = static_cast<unsigned char>(d[i]);
            if (c == '<') {
                if (closing.empty()) {
                    if (d.compare(i, 8, "<string>") == 0) closing = "</string>";
                    else if (d.compare(i, 5, "<key>") == 0) closing = "</key>";
                } else if (d.compare(i, closing.size(), closing) == 0) {
                    closing = {};
                }
            } else if (c < 0x20) {
                fn(i, c, !closing.empty());
            } else if (c == 0xEF && i + 2 < d.size() && static_cast<unsigned char>(d[i + 1]) == 0xBF &&
                       (static_cast<unsigned char>(d[i + 2]) & 0xFE) == 0xBE) {
                fn(i, 0xFFFE + (static_cast<unsigned char>(d[i + 2]) & 1), !closing.empty());
            } else if (c == 0xF3) { // the lead byte of the private-use plane's characters
                if (const char32_t p = privateUse(d, i)) fn(i, p, false);
            }
        }
    }

    std::string document_;
    bool mapped_ = false;
};

struct XmlDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct XmlParserFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// Entities other than XML's own have no place in a property list: declaring one ends the read as an error,
// before anything expands it (a reference to one never declared is an error of libxml2's).
void refuseEntityDecl(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

// A start tag's attributes are each compared with all before it as libxml2 reads the tag, before anything sees
// it: a value with 100,000 of them held a launch for minutes. A list holds no attribute but the plist's version,
// so a document that may give a tag more than a few is refused before libxml2 reads it. Counted on the bytes,
// over rather than under: every '<' starts a tag as far as this goes (in a comment or anywhere), up to the first
// '>' outside quotes or the next '<' (libxml2 ends a tag at either and reads on from that '<'), and each '='
// outside quotes in it is an attribute. Defaults declared in an internal subset's <!ATTLIST> are added to every
// tag of their element the same way: each quoted text in one counts, for the whole document.
constexpr size_t kMaxAttributes = 16;

bool fewAttributes(std::string_view document) {
    size_t declared = 0;
    for (size_t at = document.find('<'); at != std::string_view::npos; at = document.find('<', at)) {
        const bool attributeList = document.compare(at, 9, "<!ATTLIST") == 0;
        size_t attributes = 0;
        char quote = 0;
        for (++at; at < document.size() && document[at] != '<'; ++at) {
            const char c = document[at];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '>') {
                break;
            } else if (c == '"' || c == '\'') {
                quote = c;
                declared += attributeList;
            } else if (c == '=') {
                ++attributes;
            }
        }
        if (attributes > kMaxAttributes || declared > kMaxAttributes) return false;
    }
    return true;
}

// Elements nest no deeper than values do with their <plist>: one deeper ends the read there. libxml2's own
// bound goes with the rest of its limits (XML_PARSE_HUGE), and it would build the tree of a million levels.
void startElementWithinDepth(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri, int namespaces,
                             const xmlChar** namespaceTexts, int attributes, int defaulted, const xmlChar** attributeTexts) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    // The elements open around this one.
    if (parser->nameNr > kMaxDepth + 1) {
        xmlStopParser(parser);
        return;
    }
    xmlSAX2StartElementNs(context, name, prefix, uri, namespaces, namespaceTexts, attributes, defaulted, attributeTexts);
}

bool isXmlSpace(std::string_view text) { return text.find_first_not_of(" \t\n\r") == std::string_view::npos; }

class XmlReader {
public:
    explicit XmlReader(const XmlCharacters& characters) : characters_(characters) {}

    bool read(xmlNode* root, Value& out) {
        if (!isElement(root, "plist")) return value(root, out, 0);
        // The list's value is the first element in it (anything after it is not read, as libplist did).
        for (xmlNode* n = root->children; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) return value(n, out, 0);
            if (!ignorable(n)) return false;
        }
        return false;
    }

private:
    static bool isElement(const xmlNode* n, const char* name) {
        return n->type == XML_ELEMENT_NODE && (!n->ns || !n->ns->prefix) && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
    }
    // Comments, processing instructions and white space between elements.
    static bool ignorable(const xmlNode* n) {
        if (n->type == XML_COMMENT_NODE || n->type == XML_PI_NODE) return true;
        return (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) &&
               isXmlSpace(reinterpret_cast<const char*>(n->content ? n->content : BAD_CAST ""));
    }
    // The characters of an element that holds no elements.
    bool text(const xmlNode* element, std::string& out) const {
        out.clear();
        for (const xmlNode* n = element->children; n; n = n->next) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                if (n->content) out += reinterpret_cast<const char*>(n->content);
            } else if (n->type != XML_COMMENT_NODE && n->type != XML_PI_NODE) {
                return false;
            }
        }
        out = characters_.restore(std::move(out));
        return true;
    }

    bool value(const xmlNode* node, Value& out, int depth) {
        if (depth > kMaxDepth || node->type != XML_ELEMENT_NODE || (node->ns && node->ns->prefix)) return false;
        const std::string_view name = reinterpret_cast<const char*>(node->name);
        if (name == "array") {
            out = Value::array();
            for (const xmlNode* n = node->children; n; n = n->next) {
                if (n->type != XML_ELEMENT_NODE) {
                    if (!ignorable(n)) return false;
                    continue;
                }
                out.push_back(Value());
                if (!value(n, out.back(), depth + 1)) return false;
            }
            return true;
        }
        if (name == "dict") {
            // Keys and values in turn; a key with no value after it is left out, as libplist did.
            Members members;
            bool keyed = false;
            std::string key;
            for (const xmlNode* n = node->children; n; n = n->next) {
                if (n->type != XML_ELEMENT_NODE) {
                    if (!ignorable(n)) return false;
                } else if (!keyed) {
                    if (!isElement(n, "key") || !text(n, key)) return false;
                    keyed = true;
                } else {
                    members.emplace_back(std::move(key), nullptr);
                    if (!value(n, members.back().second, depth + 1)) return false;
                    keyed = false;
                }
            }
            out = objectOf(std::move(members));
            return true;
        }
        std::string t;
        if (!text(node, t)) return false;
        if (name == "string" || name == "key") { // a key where a value goes is a text
            out = std::move(t);
        } else if (name == "integer") {
            out = integer(t);
        } else if (name == "real") {
            const double d = std::strtod(t.c_str(), nullptr);
            out = std::isfinite(d) ? d : 0.0;
        } else if (name == "true" || name == "false") {
            out = name == "true";
        } else if (name == "date") {
            out = date(t);
        } else if (name == "data") {
            out = base64Encode(base64Decode(t).value_or(std::string()));
        } else {
            return false;
        }
        return true;
    }

    // Signed 64-bit, read as libplist read it: a sign, then any base strtoull takes ("0x10", "010").
    static int64_t integer(const std::string& t) {
        const bool negative = !t.empty() && t[0] == '-';
        const char* digits = t.c_str() + (!t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0);
        uint64_t v = std::strtoull(digits, nullptr, 0);
        if (negative) v = 0 - v;
        return static_cast<int64_t>(v);
    }
    // Unix seconds of "YYYY-MM-DDTHH:MM:SSZ"; anything else reads as 0, as libplist read it.
    static double date(const std::string& t) {
        std::tm tm{};
        // Widths keep every field far from overflowing.
        if (std::sscanf(t.c_str(), "%5d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                        &tm.tm_sec) != 6)
            return 0;
        tm.tm_year -= 1900;
        tm.tm_mon -= 1;
        return static_cast<double>(::timegm(&tm));
    }

    const XmlCharacters& characters_;
};

std::optional<Value> parseXml(const std::string& bytes) {
    XmlCharacters characters;
    if (!characters.prepare(bytes) || characters.document().size() > static_cast<size_t>(INT_MAX) ||
        !fewAttributes(characters.document()))
        return std::nullopt;
    static std::once_flag initialized;
    std::call_once(initialized, [] { xmlInitParser(); });
    std::unique_ptr<xmlParserCtxt, XmlParserFree> context(xmlNewParserCtxt());
    if (!context) return std::nullopt;
    context->sax->entityDecl = refuseEntityDecl;
    context->sax->startElementNs = startElementWithinDepth;
    // Documents of any size and layout the writer writes: libxml2's limits (texts and lookahead of 10 MB, which
    // a few long texts pass) are lifted, the bounds above hold instead. Nothing is fetched or loaded, no entity
    // is substituted, and the text is UTF-8 whatever its declaration says, as the writer wrote it.
    const int options = XML_PARSE_HUGE | XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    const std::string& document = characters.document();
    std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlCtxtReadMemory(context.get(), document.data(), static_cast<int>(document.size()),
                                                              nullptr, "UTF-8", options));
    // Only what libxml2 read without an error is a list; its warnings (an XML version it does not know) are not.
    if (!doc || !context->wellFormed || context->errNo != XML_ERR_OK) return std::nullopt;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    Value v;
    if (!root || !XmlReader(characters).read(root, v)) return std::nullopt;
    return v;
}

// The binary format read straight into a Value, the mirror of BinaryWriter below: libplist built a tree of its
// own first, and its allocations and copies made the read of a store of thousands of records slow down faster
// than the store grew. The file may be damaged or hostile: every offset, count and reference is checked against
// the file, nesting is limited, a container met twice is refused (so are cycles), and what the file expands to
// is bounded, so a small file cannot stand for a huge value.
class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes)
        : p_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()) {}

    bool read(Value& out) {
        constexpr size_t kMagic = 8, kTrailer = 32;
        if (size_ < kMagic + kTrailer) return false;
        end_ = size_ - kTrailer;
        const unsigned char* trailer = p_ + end_;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        const uint64_t objects = readBigEndian(trailer + 8, 8);
        const uint64_t top = readBigEndian(trailer + 16, 8);
        table_ = readBigEndian(trailer + 24, 8);
        if (offsetSize_ == 0 || offsetSize_ > 8 || refSize_ == 0 || refSize_ > 8) return false;
        if (table_ < kMagic || table_ > end_ || objects > (end_ - table_) / offsetSize_) return false;
        if (objects == 0 || top >= objects) return false;
        objects_ = objects;
        expanded_.assign(objects, 0);
        // Room for what the file may fairly expand to (texts it shares); far past its own size, then refused.
        budget_ = 64 * static_cast<uint64_t>(size_) + (64u << 20);
        return object(top, out, 0);
    }

private:
    static constexpr uint64_t kNodeCost = 16;

    bool spend(uint64_t n) {
        if (n > budget_) return false;
        budget_ -= n;
        return true;
    }
    // The object's count: in the marker's low bits, or an integer object after it when they are all set.
    bool count(uint64_t& pos, unsigned low, uint64_t& n) {
        n = low;
        if (low != 0xF) return true;
        if (pos >= end_ || (p_[pos] >> 4) != 0x1 || (p_[pos] & 0xF) > 3) return false;
        const unsigned size = 1u << (p_[pos] & 0xF);
        if (size > end_ - pos - 1) return false;
        n = readBigEndian(p_ + pos + 1, size);
        pos += 1 + size;
        return true;
    }
    bool ref(uint64_t at, uint64_t& r) const {
        r = readBigEndian(p_ + at, refSize_);
        return r < objects_;
    }
    bool text(unsigned kind, uint64_t pos, uint64_t n, Value& out) {
        if (kind == 0x5) {
            if (n > end_ - pos || !spend(n + kNodeCost)) return false;
            const std::string_view t(reinterpret_cast<const char*>(p_ + pos), n);
            if (t.find('\0') != std::string_view::npos) return false;
            out = validUtf8(std::string(t));
            return true;
        }
        if (n > (end_ - pos) / 2 || !spend(3 * n + kNodeCost)) return false;
        std::u16string units(n, u'\0');
        for (uint64_t i = 0; i < n; ++i) {
            units[i] = static_cast<char16_t>(p_[pos + 2 * i] << 8 | p_[pos + 2 * i + 1]);
            if (units[i] == 0) return false;
        }
        out = fromUtf16(units);
        return true;
    }
    bool key(uint64_t r, std::string& out) {
        uint64_t pos = 0;
        if (!locate(r, pos)) return false;
        const unsigned kind = p_[pos] >> 4;
        if (kind != 0x5 && kind != 0x6) return false;
        uint64_t n = 0;
        ++pos;
        Value v;
        if (!count(pos, p_[pos - 1] & 0xF, n) || !text(kind, pos, n, v)) return false;
        out = std::move(v.get_ref<std::string&>());
        return true;
    }
    bool locate(uint64_t r, uint64_t& pos) const {
        pos = readBigEndian(p_ + table_ + r * offsetSize_, offsetSize_);
        return pos >= 8 && pos < end_;
    }

    bool object(uint64_t r, Value& out, int depth) {
        uint64_t pos = 0;
        if (depth > kMaxDepth || !locate(r, pos) || !spend(kNodeCost)) return false;
        const unsigned marker = p_[pos++];
        const unsigned kind = marker >> 4, low = marker & 0xF;
        const uint64_t left = end_ - pos;
        switch (kind) {
        case 0x0:
            if (low != 0x8 && low != 0x9) return false; // null and fill have no place in a value
            out = low == 0x9;
            return true;
        case 0x1: {
            if (low > 4 || left < (1u << low)) return false;
            // 16-byte integers (unsigned past the signed range) keep their low 64 bits, as libplist does.
            const unsigned size = 1u << low;
            out = static_cast<int64_t>(readBigEndian(p_ + pos + (size == 16 ? 8 : 0), size == 16 ? 8 : size));
            return true;
        }
        case 0x2:
        case 0x3: {
            if (kind == 0x3 ? low != 3 : low != 2 && low != 3) return false;
            double d = 0;
            if (low == 2) {
                if (left < 4) return false;
                const uint32_t bits = static_cast<uint32_t>(readBigEndian(p_ + pos, 4));
                float f;
                std::memcpy(&f, &bits, sizeof f);
                d = f;
            } else {
                if (left < 8) return false;
                const uint64_t bits = readBigEndian(p_ + pos, 8);
                std::memcpy(&d, &bits, sizeof d);
            }
            if (!std::isfinite(d)) d = 0;
            out = kind == 0x3 ? kMacEpochOffset + d : d;
            return true;
        }
        case 0x4: {
            uint64_t n = 0;
            if (!count(pos, low, n) || n > end_ - pos || !spend(2 * n + kNodeCost)) return false;
            out = base64Encode(std::string_view(reinterpret_cast<const char*>(p_ + pos), n));
            return true;
        }
        case 0x5:
        case 0x6: {
            uint64_t n = 0;
            return count(pos, low, n) && text(kind, pos, n, out);
        }
        case 0x8:
            if (low >= 8 || left < low + 1u) return false;
            out = static_cast<int64_t>(readBigEndian(p_ + pos, low + 1));
            return true;
        case 0xA:
        case 0xD: {
            uint64_t n = 0;
            const uint64_t per = kind == 0xD ? 2 * refSize_ : refSize_;
            if (!count(pos, low, n) || n > (end_ - pos) / per || !spend(n * kNodeCost)) return false;
            if (expanded_[r]) return false; // met before: a cycle, or one container standing for many
            expanded_[r] = 1;
            return kind == 0xA ? array(pos, n, out, depth) : dict(pos, n, out, depth);
        }
        default: return false;
        }
    }

    bool array(uint64_t pos, uint64_t n, Value& out, int depth) {
        out = Value::array();
        auto& items = out.get_ref<Value::array_t&>();
        items.reserve(n);
        for (uint64_t i = 0; i < n; ++i) {
            uint64_t r = 0;
            if (!ref(pos + i * refSize_, r)) return false;
            items.emplace_back();
            if (!object(r, items.back(), depth + 1)) return false;
        }
        return true;
    }

    bool dict(uint64_t pos, uint64_t n, Value& out, int depth) {
        Members members;
        members.reserve(n);
        for (uint64_t i = 0; i < n; ++i) {
            uint64_t kr = 0, vr = 0;
            if (!ref(pos + i * refSize_, kr) || !ref(pos + (n + i) * refSize_, vr)) return false;
            members.emplace_back();
            if (!key(kr, members.back().first) || !object(vr, members.back().second, depth + 1)) return false;
        }
        out = objectOf(std::move(members));
        return true;
    }

    const unsigned char* p_;
    size_t size_;
    uint64_t end_ = 0, table_ = 0, objects_ = 0, budget_ = 0;
    unsigned offsetSize_ = 0, refSize_ = 0;
    std::vector<char> expanded_;
};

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
    if (bytes.compare(0, 8, "bplist00") == 0) {
        Value v;
        if (!BinaryReader(bytes).read(v)) return std::nullopt;
        return v;
    }
    return parseXml(bytes);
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
