/*
 * Reads and rewrites the declaration index as a flat run of tags, with no XML parsing:
 * for_each_tag cuts the text at each '>', and the other functions are built on it. updated_index
 * copies the old index tag by tag. It drops the items whose CPF is being replaced and stops at the
 * closing tag, then appends the new items and closes the root. When there is no old index, or its
 * root was self-closed, it writes a fresh root stamped with the given time. item_from_declaration
 * turns a declaration's own identifier tag into such an item.
 */
#include "transfer/index_text.hpp"

#include <algorithm>
#include <unordered_set>

namespace qv::transfer {
namespace {

constexpr std::string_view kItemOpen = "<item";
constexpr std::string_view kCopyOpen = "<copiaIdentificador";
// A root closed without items ends so.
constexpr std::string_view kEmptyRootEnd = R"(Declaracao"/>)";

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The CPF an item tag stands for, as a view into the tag; empty for another
// tag ("<item cpf=\"" takes the first eleven characters).
std::string_view cpf_of_item(std::string_view tag) {
    constexpr std::string_view kLead = "<item cpf=\"";
    // Takes the fourteen characters after the lead, the length of a formatted CPF such as
    // "999.999.999-99", which is what updated_index compares with each IndexItem's ccpf; a shorter
    // tag gives empty.
    if (!starts_with(tag, kLead) || tag.size() < kLead.size() + 14) return {};
    return tag.substr(kLead.size(), 14);
}

bool ends_with(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Leaves the tag open, so callers finish it either with the stamp attribute and ">" or with ">"
// alone.
std::string root_pieces(std::string_view uri) {
    std::string out = "<classe xmlns=\"";
    out += uri;
    out += "\"";
    out += R"( classeJava="serpro.ppgd.irpf.ColecaoIdDeclaracao")";
    out += R"( tipoItens="serpro.ppgd.irpf.IdentificadorDeclaracao")";
    return out;
}

}  // namespace

void for_each_tag(std::string_view text, const std::function<bool(std::string_view)>& visit) {
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && blank(text[at])) ++at;
        if (at >= text.size() || text[at] == '\0') break;
        // The tag's end, then a NUL within the tag: each search only as far
        // as this tag reaches.
        const std::size_t close = text.find('>', at);
        // With no '>' left, the view runs to the end of the text, so the NUL check below still
        // covers it before the unfinished tag is dropped.
        const std::string_view tag = text.substr(at, close == std::string_view::npos ? close : close + 1 - at);
        if (tag.find('\0') != std::string_view::npos || close == std::string_view::npos) break;
        if (!visit(tag)) break;
        at = close + 1;
    }
}

std::vector<std::string> index_tags(std::string_view text) {
    std::vector<std::string> tags;
    for_each_tag(text, [&tags](std::string_view tag) {
        tags.emplace_back(tag);
        return true;
    });
    return tags;
}

std::string index_root(std::string_view uri, std::string_view stamp) {
    return root_pieces(uri) + " dataHoraSalvamento=\"" + std::string(stamp) + "\">";
}

std::string rebuilt_index_root(std::string_view uri) { return root_pieces(uri) + ">"; }

std::string item_cpf(std::string_view tag) { return std::string(cpf_of_item(tag)); }

void updated_index(std::string& out, std::string_view old_text, const std::vector<IndexItem>& items,
                   std::string_view uri, std::string_view stamp) {
    // Views into the items' own ccpf strings, which outlive this call; a CPF given twice is stored
    // once.
    std::unordered_set<std::string_view> replaced;
    std::size_t added = 0;
    for (const IndexItem& i : items) {
        replaced.insert(i.ccpf);
        added += i.item.size();
    }
    out.clear();
    out.reserve(old_text.size() + added + kClassClose.size() + 256);
    if (old_text.empty()) {
        out += kXmlDeclaration;
        out += index_root(uri, stamp);
    } else {
        for_each_tag(old_text, [&](std::string_view tag) {
            if (starts_with(tag, kItemOpen)) {
                // Old items of a CPF being sent are dropped wherever they stand; every other item
                // keeps its place.
                if (!replaced.count(cpf_of_item(tag))) out += tag;
                return true;
            }
            // Stops before the old closing tag, since one is appended after the new items.
            if (starts_with(tag, kClassClose)) return false;
            // A self-closed root is reopened with a fresh stamp, and nothing after it is read.
            if (ends_with(tag, kEmptyRootEnd)) {
                out += index_root(uri, stamp);
                return false;
            }
            out += tag;
            return true;
        });
    }
    for (std::size_t k = 0; k < items.size(); ++k) {
        // Writes an item only when no later entry has its CPF: for items A, B, A the output gets
        // B, then the second A.
        const bool again = std::any_of(items.begin() + static_cast<long>(k) + 1, items.end(),
                                       [&](const IndexItem& later) { return later.ccpf == items[k].ccpf; });
        if (!again) out += items[k].item;
    }
    out += kClassClose;
}

void updated_index(std::string& out, std::string_view old_text, std::string_view ccpf, std::string_view item,
                   std::string_view uri, std::string_view stamp) {
    updated_index(out, old_text, {IndexItem{std::string(ccpf), std::string(item)}}, uri, stamp);
}

std::string updated_index(std::string_view old_text, std::string_view ccpf, std::string_view item,
                          std::string_view uri, std::string_view stamp) {
    std::string out;
    updated_index(out, old_text, ccpf, item, uri, stamp);
    return out;
}

std::string item_from_declaration(std::string_view declaration) {
    std::string item;
    for_each_tag(declaration, [&item](std::string_view tag) {
        // Only the tag name changes: `<copiaIdentificador cpf="…"/>` becomes `<item cpf="…"/>`.
        if (starts_with(tag, kCopyOpen)) item = std::string(kItemOpen) + std::string(tag.substr(kCopyOpen.size()));
        // Reading stops at the first identifier found or at a closing class tag, so an identifier
        // after that is not used.
        return item.empty() && !starts_with(tag, kClassClose);
    });
    return item;
}

}  // namespace qv::transfer
