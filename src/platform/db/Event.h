#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace db {

// An event of a dataset or a field that more than one handler can hear. Assigning sets the
// owner's own handler (the one the old engine had), which runs first; Add joins a further
// handler, heard after it in the order added, and returns a handle that takes it out again.
// A form that adds its handler does not need to know who else listens.
template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

private:
    struct Listeners {
        std::vector<std::pair<int, Handler>> added;
        int lastId = 0;
    };

public:
    class Handle {
    public:
        Handle() = default;
        // Takes the handler out; nothing when it is out already or the event is gone.
        void Remove()
        {
            if (const std::shared_ptr<Listeners> listeners = m_listeners.lock()) {
                auto &added = listeners->added;
                for (auto it = added.begin(); it != added.end(); ++it)
                    if (it->first == m_id) {
                        added.erase(it);
                        break;
                    }
            }
            m_listeners.reset();
        }

    private:
        friend class Event;
        Handle(const std::shared_ptr<Listeners> &listeners, int id) : m_listeners(listeners), m_id(id) {}
        std::weak_ptr<Listeners> m_listeners;
        int m_id = 0;
    };

    Event() = default;
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    Event &operator=(Handler handler)
    {
        m_own = std::move(handler);
        return *this;
    }

    Handle Add(Handler handler)
    {
        const int id = ++m_listeners->lastId;
        m_listeners->added.emplace_back(id, std::move(handler));
        return Handle(m_listeners, id);
    }

    explicit operator bool() const { return bool(m_own) || !m_listeners->added.empty(); }

    // A handler may add or remove handlers while it runs: the ones heard are those present when
    // the event was raised.
    void operator()(Args... args) const
    {
        if (m_listeners->added.empty()) {
            if (m_own) m_own(args...);
            return;
        }
        const Handler own = m_own;
        const std::vector<std::pair<int, Handler>> added = m_listeners->added;
        if (own) own(args...);
        for (const auto &entry : added)
            entry.second(args...);
    }

private:
    Handler m_own;
    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
};

} // namespace db
