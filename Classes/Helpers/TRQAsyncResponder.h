#pragma once

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <type_traits>

// Callbacks into the object that started an asynchronous step: a success callback and two further
// slots. Always held through a shared pointer, since the starter, the command and any helper the
// command hands it to may each outlive the others.
class TRQAsyncResponder {
public:
    // Non-deduced, so that a slot may be given as nullptr.
    template <class T>
    using Callback = std::type_identity_t<void (T::*)(void*)>;

    virtual ~TRQAsyncResponder() = default;

    template <class T>
    static boost::shared_ptr<TRQAsyncResponder> create(T* target, Callback<T> success,
                                                       Callback<T> second = nullptr,
                                                       Callback<T> third = nullptr) {
        auto responder = boost::make_shared<TRQAsyncResponder>();
        responder->setTarget(target, success, second, third);
        return responder;
    }

    // Empties every slot, then fills those whose member function is given; a null target leaves
    // them all empty.
    template <class T>
    void setTarget(T* target, Callback<T> success, Callback<T> second = nullptr,
                   Callback<T> third = nullptr) {
        m_success = m_second = m_third = nullptr;
        if (!target) return;
        m_success = bind(target, success);
        m_second = bind(target, second);
        m_third = bind(target, third);
    }

    void success(void* data) {
        if (m_success) m_success(data);
    }

private:
    template <class T>
    static std::function<void(void*)> bind(T* target, Callback<T> function) {
        if (!function) return nullptr;
        return [target, function](void* data) { (target->*function)(data); };
    }

    std::function<void(void*)> m_success;
    std::function<void(void*)> m_second;
    std::function<void(void*)> m_third;
};
