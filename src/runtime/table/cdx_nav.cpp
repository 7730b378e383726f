// Searches and stateless navigation. Every call walks down from the root:
// an interior entry holds the last key (and record) of its child page, so
// the child to take is the first whose last entry is not in front of the
// wanted place. Sibling links are not followed; they are checked against the
// parent so that a damaged file is noticed.
#include <unordered_set>
#include "runtime/table/cdx_internal.hpp"

namespace qv::rt::table::cdx {

namespace {

// Binary search for the first entry whose key and record are not `before` the wanted place,
// assuming the entries that are before come first. It returns n.size() when every entry is before,
// and 0 on an empty node. Example: with five entries of which positions 0 and 1 are before, it
// returns 2.
template <class Before>
int first_not_before(const Node& n, Before& before) {
    int lo = 0, hi = n.size();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (before(n.key(mid), n.recs[mid]))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Orders entries by key in sort form and then by record number. Only k.size() bytes are compared,
// so skey must be at least as long as k. Example: equal keys with r 5 and rec 7 give -1.
int compare_entry(std::string_view k, std::uint32_t r, std::string_view skey, std::uint32_t rec) {
    const int c = compare_sorted(k.data(), skey.data(), k.size());
    if (c != 0) return c;
    return r < rec ? -1 : (r > rec ? 1 : 0);
}

}  // namespace

// Sibling links are checked only toward children of the same parent. The first child's left and
// the last child's right lead under another parent and are left unchecked.
void CdxIndex::check_child(const Node& parent, int idx, const Node& child) const {
    const bool left_ok = idx == 0 || child.left == parent.childs[idx - 1];
    const bool right_ok = idx == parent.size() - 1 || child.right == parent.childs[idx + 1];
    if (!left_ok || !right_ok || child.off == parent.off) fail("broken sibling links at page " + std::to_string(child.off));
}

template <class Before>
std::optional<Hit> CdxIndex::find_first_not(const Tree& t, Before before) {
    // An interior entry carries its child's last entry, so the first interior entry not before the
    // place leads to the child holding the first such entry.
    const Node* n = &node(t, t.root);
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const int i = first_not_before(*n, before);
        if (i == n->size()) {
            // Below the root, the parent promised an entry here that is not before the place, so
            // finding none means the keys are out of order.
            if (depth > 0) fail("keys out of order below page " + std::to_string(n->off));
            return std::nullopt;
        }
        // The key view points into the cached node and lives only as long as that node stays in
        // the cache.
        if (n->leaf()) return Hit{n->key(i), n->recs[i]};
        const Node& child = node(t, n->childs[i]);
        check_child(*n, i, child);
        n = &child;
    }
    fail("index tree too deep (page loop)");
}

template <class Before>
std::optional<Hit> CdxIndex::find_last(const Tree& t, Before before) {
    // Holds the last entry of the subtree just left of the path taken. It is the answer when the
    // chosen leaf has nothing before the place.
    std::optional<Hit> candidate;
    const Node* n = &node(t, t.root);
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const int i = first_not_before(*n, before);
        if (n->leaf()) {
            if (i > 0) return Hit{n->key(i - 1), n->recs[i - 1]};
            return candidate;
        }
        if (n->size() == 0) {
            if (depth > 0) fail("empty interior page " + std::to_string(n->off));
            return std::nullopt;
        }
        // When every interior entry is before the place, so is every key, and the answer lies at
        // the end of the last child. Example: with 3 entries and i = 3, c = 2.
        const int c = i < n->size() ? i : n->size() - 1;
        // Entry c-1 is before the place, whether c equals i or is the last child, and it is the
        // last entry of child c-1.
        if (c > 0) candidate = Hit{n->key(c - 1), n->recs[c - 1]};
        const Node& child = node(t, n->childs[c]);
        check_child(*n, c, child);
        n = &child;
    }
    fail("index tree too deep (page loop)");
}

std::optional<Hit> CdxIndex::hit_first(const Tree& t) {
    // A predicate that is never true picks index 0 at every level, giving the leftmost entry.
    return find_first_not(t, [](std::string_view, std::uint32_t) { return false; });
}

std::optional<Hit> CdxIndex::hit_last(const Tree& t) {
    // A predicate that is always true takes the last child at every level and the last entry of
    // the leaf.
    return find_last(t, [](std::string_view, std::uint32_t) { return true; });
}

// The result is checked to lie on the asked side: keys out of order in a
// damaged page would otherwise let a caller's skip loop run forever.
std::optional<Hit> CdxIndex::hit_after(const Tree& t, std::string_view skey, std::uint32_t rec) {
    // Treating entries at or below (skey, rec) as before yields the first entry strictly after it.
    auto h = find_first_not(t, [&](std::string_view k, std::uint32_t r) { return compare_entry(k, r, skey, rec) <= 0; });
    if (h && compare_entry(h->key, h->rec, skey, rec) <= 0) fail("keys out of order in tag " + t.info.name);
    return h;
}

std::optional<Hit> CdxIndex::hit_before(const Tree& t, std::string_view skey, std::uint32_t rec) {
    // Treating only entries strictly below (skey, rec) as before makes find_last return the last
    // entry strictly in front of it.
    auto h = find_last(t, [&](std::string_view k, std::uint32_t r) { return compare_entry(k, r, skey, rec) < 0; });
    if (h && compare_entry(h->key, h->rec, skey, rec) >= 0) fail("keys out of order in tag " + t.info.name);
    return h;
}

std::optional<Hit> CdxIndex::hit_prefix_ge(const Tree& t, std::string_view p) {
    // Only p.size() bytes are compared, so this gives the first key that starts with p or sorts
    // above it. Example: among "AA", "ABC" and "B" with p "AB", it gives "ABC".
    return find_first_not(t, [&](std::string_view k, std::uint32_t) {
        return compare_sorted(k.data(), p.data(), p.size()) < 0;
    });
}

std::optional<Hit> CdxIndex::hit_prefix_le(const Tree& t, std::string_view p) {
    // Keys that start with p count as at most p. Example: among "AA", "ABC" and "B" with p "AB",
    // it gives "ABC", not "AA".
    return find_last(t, [&](std::string_view k, std::uint32_t) {
        return compare_sorted(k.data(), p.data(), p.size()) <= 0;
    });
}

std::optional<KeyPos> CdxIndex::to_pos(const Tree& t, const std::optional<Hit>& h) const {
    if (!h) return std::nullopt;
    // Turns the sort-form key back into stored bytes, giving the caller a key that does not depend
    // on the cache.
    return KeyPos{t.codec.raw_form(h->key), h->rec};
}

std::optional<KeyPos> CdxIndex::first(int tag) {
    begin_call();
    const Tree& t = tree(tag);
    // The tree is always in ascending sort-form order, so a descending tag's first entry is the
    // tree's last.
    return to_pos(t, t.info.descending ? hit_last(t) : hit_first(t));
}

std::optional<KeyPos> CdxIndex::last(int tag) {
    begin_call();
    const Tree& t = tree(tag);
    return to_pos(t, t.info.descending ? hit_first(t) : hit_last(t));
}

std::optional<KeyPos> CdxIndex::next(int tag, const KeyPos& from) {
    begin_call();
    const Tree& t = tree(tag);
    char sorted[kMaxKeyLen];
    // Pads or cuts the key to the full kl width that compare_entry reads; the buffer of kMaxKeyLen
    // bytes holds the widest key.
    t.codec.sort_into(from.key, sorted);
    const std::string_view skey(sorted, static_cast<std::size_t>(t.codec.kl));
    return to_pos(t, t.info.descending ? hit_before(t, skey, from.recno) : hit_after(t, skey, from.recno));
}

std::optional<KeyPos> CdxIndex::prev(int tag, const KeyPos& from) {
    begin_call();
    const Tree& t = tree(tag);
    char sorted[kMaxKeyLen];
    t.codec.sort_into(from.key, sorted);
    const std::string_view skey(sorted, static_cast<std::size_t>(t.codec.kl));
    return to_pos(t, t.info.descending ? hit_after(t, skey, from.recno) : hit_before(t, skey, from.recno));
}

std::optional<KeyPos> CdxIndex::seek(int tag, std::string_view key) {
    begin_call();
    const Tree& t = tree(tag);
    char sorted[kMaxKeyLen];
    // The key is cut to kl but not padded, so a short key matches every key that begins with it.
    // An empty key goes to the tag's first entry.
    const std::string_view p(sorted, t.codec.sort_prefix_into(key, sorted));
    if (t.info.descending) return to_pos(t, p.empty() ? hit_last(t) : hit_prefix_le(t, p));
    return to_pos(t, p.empty() ? hit_first(t) : hit_prefix_ge(t, p));
}

void CdxIndex::visit_pages(const Tree& t, std::vector<std::uint32_t>* pages, std::uint64_t* keys) {
    // The search is depth-first on an explicit stack. The seen set and the depth bound turn a page
    // reached twice, or a cycle, into an error instead of an endless walk. Either out-pointer may
    // be null.
    std::unordered_set<std::uint32_t> seen;
    struct Item {
        std::uint32_t off;
        int depth;
    };
    std::vector<Item> todo{{t.root, 0}};
    while (!todo.empty()) {
        const Item it = todo.back();
        todo.pop_back();
        if (it.depth >= kMaxDepth || !seen.insert(it.off).second) fail("page loop in tag " + t.info.name);
        const Node& n = node(t, it.off);
        if (pages) pages->push_back(it.off);
        if (n.leaf()) {
            if (keys) *keys += static_cast<std::uint64_t>(n.size());
            continue;
        }
        // Children are pushed last to first so they are popped left to right, which lists pages in
        // preorder.
        for (int i = n.size() - 1; i >= 0; --i) todo.push_back({n.childs[i], it.depth + 1});
    }
}

std::uint64_t CdxIndex::key_count(int tag) {
    begin_call();
    std::uint64_t count = 0;
    visit_pages(tree(tag), nullptr, &count);
    return count;
}

// Down the first children to the first leaf, then along the leaf chain;
// the leaves are decoded into one scratch page, not kept.
CdxFile::EntrySummary CdxIndex::summarize(int tag, std::vector<bool>* listed) {
    begin_call();
    const Tree& t = tree(tag);
    std::uint32_t off = t.root;
    // Follows first children down to the leftmost leaf, where the leaf chain starts.
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxDepth) fail("page loop in tag " + t.info.name);
        const Node& n = node(t, off);
        if (n.leaf()) break;
        if (n.size() == 0) fail("empty interior page in tag " + t.info.name);
        off = n.childs[0];
    }
    EntrySummary sum;
    sum.lowest = 0xFFFFFFFFu;
    Node leaf;
    unsigned char buf[kPageSize];
    for (std::uint64_t pages = 0; off != kNoPage; ++pages) {
        // A chain longer than the number of pages the file can hold must loop.
        if (pages > size_ / kPageSize) fail("leaf chain loops in tag " + t.info.name);
        const Node* cached = cache_.find(off);
        const Node* n = nullptr;
        if (cached && cached->kl == t.codec.kl) {
            n = cached;
        } else {
            check_page(off);
            read_at(off, buf, kPageSize);
            try {
                decode_page(buf, t.codec, leaf);
            } catch (const std::runtime_error& e) {
                fail(std::string(e.what()) + " in tag " + t.info.name);
            }
            if (!leaf.leaf()) fail("interior page in the leaf chain of tag " + t.info.name);
            n = &leaf;
        }
        sum.count += static_cast<std::uint64_t>(n->size());
        for (std::uint32_t r : n->recs) {
            sum.lowest = std::min(sum.lowest, r);
            sum.highest = std::max(sum.highest, r);
            // `listed` is indexed by record number minus one; record 0 and records past its end
            // are skipped.
            if (listed && r >= 1 && r <= listed->size()) (*listed)[r - 1] = true;
        }
        off = n->right;
    }
    // lowest starts at the largest value so that any record lowers it, and it is reported as 0
    // when there are no entries.
    if (sum.count == 0) sum.lowest = 0;
    return sum;
}

}  // namespace qv::rt::table::cdx
