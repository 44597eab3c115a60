#pragma once

#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

// The typed event bus: subscribers register a member function for an event class, senders fire an
// event object, and the bus calls, synchronously and in registration order, every member function
// registered for the exact dynamic class of that object. The bus, its handler records and the
// type-identity wrapper live together in this header.

// Root of every event class. Event classes add payload fields only.
class EventBase {
public:
    virtual ~EventBase() = default;
};

// A class's run-time type record as a map key; two keys are equal when they name the same class.
class TypeInfo {
public:
    explicit TypeInfo(const std::type_info& info) : m_info(&info) {}
    bool operator<(const TypeInfo& other) const { return m_info->before(*other.m_info); }
    const std::type_info& get() const { return *m_info; }

private:
    const std::type_info* m_info;
};

// One subscription.
class HandlerFunctionBase {
public:
    virtual ~HandlerFunctionBase() = default;
    virtual void call(EventBase* event) = 0;

    // Set when the subscription is removed, so that a dispatch already under way skips it.
    bool removed = false;
};

template <class T, class E>
class MemberFunctionHandler : public HandlerFunctionBase {
public:
    using MemberFunction = void (T::*)(E*);

    MemberFunctionHandler(T* instance, MemberFunction function)
        : m_instance(instance), m_function(function) {}

    // The bus hands a record only events whose dynamic class is E.
    void call(EventBase* event) override { (m_instance->*m_function)(static_cast<E*>(event)); }

    bool matches(T* instance, MemberFunction function) const {
        return m_instance == instance && m_function == function;
    }

private:
    T* m_instance;
    MemberFunction m_function;
};

class EventManager {
public:
    // The process-wide bus, made on first use and kept until the process ends.
    static EventManager* GetInstance() {
        static EventManager* instance = new EventManager();
        return instance;
    }

    EventManager() = default;
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // No duplicate check: a pair registered twice is called twice per event.
    template <class T, class E>
    void RegisterForEvent(T* instance, void (T::*function)(E*)) {
        m_handlers[TypeInfo(typeid(E))].push_back(
            std::make_shared<MemberFunctionHandler<T, E>>(instance, function));
    }

    // Removes the first record of E made for the same subscriber class, instance and member function.
    template <class T, class E>
    void UnRegisterForEvent(T* instance, void (T::*function)(E*)) {
        auto entry = m_handlers.find(TypeInfo(typeid(E)));
        if (entry == m_handlers.end()) return;
        Records& records = entry->second;
        for (auto it = records.begin(); it != records.end(); ++it) {
            auto* handler = dynamic_cast<MemberFunctionHandler<T, E>*>(it->get());
            if (!handler || !handler->matches(instance, function)) continue;
            handler->removed = true;
            records.erase(it);
            return;
        }
    }

    // The template argument only documents the call: the event's dynamic class picks the handlers.
    template <class E = EventBase>
    void FireEvent(EventBase* event) {
        dispatch(event);
    }

private:
    using Records = std::vector<std::shared_ptr<HandlerFunctionBase>>;

    // Handlers may register, unregister or fire while a dispatch runs. The dispatch walks a copy of
    // the records it started with: records added meanwhile wait for the next event, records removed
    // meanwhile are skipped, and none is called twice.
    void dispatch(EventBase* event) {
        auto entry = m_handlers.find(TypeInfo(typeid(*event)));
        if (entry == m_handlers.end()) return;
        const Records snapshot = entry->second;
        for (const auto& record : snapshot) {
            if (!record->removed) record->call(event);
        }
    }

    std::map<TypeInfo, Records> m_handlers;
};
