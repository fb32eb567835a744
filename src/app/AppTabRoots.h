#pragma once
// The tab frame's four root screens are built by later folders (discovery, me). They register their
// factories here before launch; an unregistered tab gets a plain base screen.
#include <functional>
#include <memory>

class CustomViewController;

enum class AppTabRoot { Home, Live, AllGames, Me };

class AppTabRoots {
public:
    using Factory = std::function<std::shared_ptr<CustomViewController>()>;
    static void setFactory(AppTabRoot root, Factory factory);
    static std::shared_ptr<CustomViewController> make(AppTabRoot root);
    // Tests: forget every factory.
    static void reset();
};
