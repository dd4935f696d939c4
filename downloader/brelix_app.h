// The library's application object: its start-up makes the class factories available.
#pragma once

namespace brelix {

class CBrelixApp {
  public:
    CBrelixApp() = default;
    virtual ~CBrelixApp() = default;
    // Makes every factory of the module available; reports success whatever happens.
    virtual bool InitInstance();
};

} // namespace brelix
