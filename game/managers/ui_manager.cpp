/*
 * Connects the resource-area and close events to the upgrade panels. The handlers are attached
 * only between OnEnable and OnDisable, so a disabled manager leaves the panels as they are.
 */
#include "game/managers/ui_manager.h"

#include <stdexcept>

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/ui/panel_group.h"
#include "game/helpers/extension_methods.h"
#include "game/managers/events_manager.h"

namespace game {

void UIManager::Describe(engine::TypeBuilder<UIManager>& t) {
    t.OnePerScene();
    t.Field("workerUpgradePanel", &UIManager::workerUpgradePanel);
    t.Field("playerUpgradePanel", &UIManager::playerUpgradePanel);
}

void UIManager::Awake() {
    Instance = this;
    // The one place the game sets its frame rate.
    scene().GetTime().targetFrameRate = 60;
}

void UIManager::OnEnable() {
    EventsManager::OnEnterResourceArea.Subscribe(this, &UIManager::EnableUpgradePanelFor);
    EventsManager::OnCloseUpgradePanel.Subscribe(this, &UIManager::CloseUpgradesPanel);
}

void UIManager::OnDisable() {
    EventsManager::OnEnterResourceArea.Unsubscribe(this, &UIManager::EnableUpgradePanelFor);
    EventsManager::OnCloseUpgradePanel.Unsubscribe(this, &UIManager::CloseUpgradesPanel);
}

// Opening one panel does not close the other. A panel that is not set is skipped quietly.
void UIManager::EnableUpgradePanelFor(ResourceType obj) {
    switch (obj) {
        case ResourceType::Player:
            if (playerUpgradePanel) ExtensionMethods::ShowCanvas(*playerUpgradePanel);
            return;
        case ResourceType::Worker:
            if (workerUpgradePanel) ExtensionMethods::ShowCanvas(*workerUpgradePanel);
            return;
    }
    // Both known cases return above, so only a value without a panel of its own gets here.
    throw std::out_of_range("obj");
}

void UIManager::CloseUpgradesPanel() {
    // The close event does not say which panel it came from, so both are hidden.
    if (workerUpgradePanel) ExtensionMethods::HideCanvas(*workerUpgradePanel);
    if (playerUpgradePanel) ExtensionMethods::HideCanvas(*playerUpgradePanel);
}

}  // namespace game
