frames 1
swipe sideways
