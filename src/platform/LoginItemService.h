#pragma once

// The application's own login item: whether Clipwren starts with the session.
class LoginItemService {
public:
    enum class Status { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

    virtual ~LoginItemService() = default;

    virtual Status status() const = 0;
    // Both answer false when the change could not be made.
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
};
