#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "NetworkInfoEventListener.h"

namespace cocos2d {
class Label;
class Scene;
class Sprite;
}  // namespace cocos2d

// The single full-window loading overlay: it dims the window, eats every touch and circles a pencil
// round a scribble over a message. It watches the network too: offline it puts itself on screen with
// the no-internet text and stays until the network is back.
class Spinner : public cocos2d::Layer, public NetworkInfoEventListener {
public:
    static constexpr int kTag = 11;
    static constexpr int kZOrder = 10;
    // The tag of the pencil's endless lap.
    static constexpr int kPencilLapTag = 0x5e11;

    // A seam for tests, which stand a plain scene in for the guess-result scene.
    struct Links {
        // Whether the scene is the guess-result scene, on which hiding only stops the pencil.
        // Default: the scene is a DrawingGuessResultScene.
        std::function<bool(cocos2d::Scene* scene)> isGuessResultScene = IsGuessResultScene;
    };

    static Links& GetLinks();
    static bool IsGuessResultScene(cocos2d::Scene* scene);
    static Spinner* GetInstance();
    // Start-up: the word-list downloads show and hide this overlay.
    static void PlugIntoDictionaryManager();
    // Tests: forgets the instance (it leaves its scene and stops listening) so that the next
    // GetInstance starts afresh.
    static void DestroyInstance();

    static Spinner* create(const char* scribbleFrame, const char* pencilFrame);
    using cocos2d::Layer::init;
    bool init(const char* scribbleFrame, const char* pencilFrame);

    void ShowSpinner(const std::string& message, bool showTip);
    void HideSpinner();
    void Suspend();
    void Resume();
    void Play();
    void OnConnectivityChanged(NetworkInfo::ConnectionTypes type) override;

    cocos2d::Label* getMessageLabel() const { return messageLabel; }
    cocos2d::Label* getTipLabel() const { return tipLabel; }
    cocos2d::Sprite* getPencilSprite() const { return pencilSprite; }
    cocos2d::Sprite* getBrushStrokeSprite() const { return brushStrokeSprite; }
    bool getIsConnected() const { return isConnected; }

protected:
    Spinner() = default;
    ~Spinner() override;

private:
    void attachTo(cocos2d::Scene* scene);
    void showTip(bool show);

    bool isConnected = true;
    cocos2d::Sprite* pencilSprite = nullptr;
    cocos2d::Sprite* scribbleSprite = nullptr;
    cocos2d::Sprite* brushStrokeSprite = nullptr;
    cocos2d::Label* messageLabel = nullptr;
    cocos2d::Label* tipLabel = nullptr;
    // Set by ShowSpinner when the running scene is the guess-result scene.
    bool m_excluded = false;
};
