#pragma once
// The home tab's root screen. For now it carries the version check; its lists come later.
#include "app/CustomViewController.h"
#include "platform/base/Value.h"

#include <functional>
#include <memory>
#include <optional>

class VersionUpdateView;
struct QBNetError;

class QBHomeViewController : public CustomViewController {
public:
    using VersionCallback = std::function<void(const base::Value& data, const std::optional<QBNetError>& error)>;

    void viewWillAppear(bool animated) override;

    // QBHomeViewController(Manager): asks the service for the current version and calls back only when
    // an update is to be offered, with the reply's data object.
    void getVersionUpdateWithCallback(VersionCallback callback);

    std::shared_ptr<VersionUpdateView> versionUpdateView;
};

class QBLiveViewController : public CustomViewController {};

class QBAllGamesController : public CustomViewController {};

// Registers the home, live and categories tab roots with the tab frame.
void registerDiscoveryTabRoots();
