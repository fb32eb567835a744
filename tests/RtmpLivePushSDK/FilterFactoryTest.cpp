// Filters by name: one instance per name in each factory, none for a name never registered, the first
// registration of a name kept. No GL here: a filter makes its program only when first drawn.
#include "RtmpLivePushSDK/api/LiveSimpleSession.h"
#include "RtmpLivePushSDK/livecore/filters/FilterFactory.h"
#include "RtmpLivePushSDK/livecore/filters/VideoFilters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

namespace {

using namespace livecore;

// A filter that only knows its name; counts how many were made.
class NamedFilter : public IVideoFilter {
public:
    // Each construction bumps a counter shared by all tests, so tests compare it with a value read
    // just before.
    explicit NamedFilter(std::string name) : name_(std::move(name)) { made.fetch_add(1); }
    void initialize() override {}
    // Always reports uninitialized, and has no shader sources.
    bool isInitialized() const override { return false; }
    void bind() override {}
    void unbind() override {}
    std::string name() override { return name_; }
    const char* vertexShaderSource() override { return nullptr; }
    const char* fragmentShaderSource() override { return nullptr; }
    // Inline static and atomic, so threads racing in the factory count into one place.
    static inline std::atomic<int> made{0};

private:
    std::string name_;
};

TEST(FilterFactory, OneInstancePerNameInEachFactoryAndNoneForAnUnknownName) {
    // Names that differ only in case, a bare prefix, a short name and the empty string must all
    // miss.
    const struct {
        const char* name;
        bool registered;
    } cases[] = {
        {"com.livecore.filters.bgra", true},        {"com.livecore.filters.bgra2yuva", true},
        {"com.livecore.filters.grayscale", true},   {"com.livecore.filters.invertColors", true},
        {"com.livecore.filters.sepia", true},       {"com.livecore.filters.fisheye", true},
        {"com.livecore.filters.beauty", true},      {"com.livecore.filters.antique", true},
        {"com.livecore.filters.BGRA", false},       {"bgra", false},
        {"com.livecore.filters.", false},           {"", false},
    };
    // Two factories show that instances belong to each factory and are not global.
    FilterFactory mine, other;
    // Collects each name's instance; a repeat would mean two names share one object.
    std::set<IFilter*> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IFilter* first = mine.getFilter(c.name);
        if (!c.registered) {
            EXPECT_EQ(first, nullptr);
            // A second ask also misses, so the first miss created nothing.
            EXPECT_EQ(mine.getFilter(c.name), nullptr);
            continue;
        }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->name(), c.name);
        EXPECT_NE(dynamic_cast<IVideoFilter*>(first), nullptr);
        EXPECT_FALSE(first->isInitialized()) << "the program is built at the first draw";
        EXPECT_EQ(mine.getFilter(c.name), first) << "every caller of one factory shares its instance";
        IFilter* theirs = other.getFilter(c.name);
        ASSERT_NE(theirs, nullptr);
        // Each factory (each mixer) has its own instance.
        EXPECT_NE(theirs, first) << "each factory (each mixer) has its own";
        EXPECT_EQ(theirs->name(), c.name);
        EXPECT_TRUE(seen.insert(first).second) << "one instance per name";
    }
}

// registerCreator is static, so what this test registers is seen by every factory afterwards.
TEST(FilterFactory, TheFirstRegistrationOfANameWinsAndAMissIsNotRemembered) {
    // A built-in name registered again keeps its built-in creator.
    FilterFactory::registerCreator("com.livecore.filters.sepia",
                                   [] { return new NamedFilter("com.livecore.filters.sepia"); });
    // Read after the register call, so any filter made from the ignored creator would show up.
    const int madeBefore = NamedFilter::made.load();
    FilterFactory factory;
    EXPECT_NE(dynamic_cast<filters::SepiaVideoFilter*>(factory.getFilter("com.livecore.filters.sepia")), nullptr);
    // The NamedFilter creator never ran.
    EXPECT_EQ(NamedFilter::made.load(), madeBefore);

    // A name asked for before anything registered it: none, and once registered the same factory makes it.
    const std::string late = "com.livecore.filters.test.late";
    // The destructor removes the test name even when an ASSERT leaves the test early.
    struct Unregister {
        std::string name;
        ~Unregister() { FilterFactory::unregisterCreator(name); }
    } leaveAsFound{late};
    // This miss must not be cached: the same factory finds the name once it is registered.
    EXPECT_EQ(factory.getFilter(late), nullptr);
    FilterFactory::registerCreator(late, [late] { return new NamedFilter(late); });
    // Ignored, because the name is already taken; the name check below shows the first creator
    // ran.
    FilterFactory::registerCreator(late, [] { return new NamedFilter("second"); });
    IFilter* made = factory.getFilter(late);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), late);
    EXPECT_EQ(factory.getFilter(late), made);
    // Exactly one filter was made, for all three asks.
    EXPECT_EQ(NamedFilter::made.load(), madeBefore + 1);
}

TEST(FilterFactory, TheSessionsThreadAndTheMixersQueueAskingAtOnceShareOneInstance) {
    const std::string name = "com.livecore.filters.test.shared";
    FilterFactory::registerCreator(name, [name] { return new NamedFilter(name); });
    const int madeBefore = NamedFilter::made.load();
    FilterFactory factory;
    // One shared future releases both threads together, so their getFilter calls race.
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    auto ask = [&] {
        started.wait();
        return factory.getFilter(name);
    };
    auto a = std::async(std::launch::async, ask), b = std::async(std::launch::async, ask);
    go.set_value();
    IFilter* fromA = a.get();
    ASSERT_NE(fromA, nullptr);
    EXPECT_EQ(b.get(), fromA);
    // The creator ran once even though the two asks raced.
    EXPECT_EQ(NamedFilter::made.load(), madeBefore + 1);
}

// Codes 6, 7 and -1 are outside the named ones and fall back to bgra.
TEST(FilterFactory, EverySessionFilterCodeNamesARegisteredFilter) {
    const struct {
        int code;
        const char* name;
    } codes[] = {
        {0, "com.livecore.filters.bgra"},         {1, "com.livecore.filters.grayscale"},
        {2, "com.livecore.filters.invertColors"}, {3, "com.livecore.filters.sepia"},
        {4, "com.livecore.filters.beauty"},       {5, "com.livecore.filters.antique"},
        {6, "com.livecore.filters.bgra"},         {7, "com.livecore.filters.bgra"},
        {-1, "com.livecore.filters.bgra"},
    };
    FilterFactory factory;
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(LiveSimpleSession::filterName(c.code), c.name);
        IFilter* f = factory.getFilter(LiveSimpleSession::filterName(c.code));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->name(), c.name);
    }
}

} // namespace
