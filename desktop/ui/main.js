import "./styles/index.css";
import { startEvents } from "./events.js";
import { render } from "./router.js";
import { startTheme } from "./theme.js";
import { refreshUpdateStatus } from "./updates.js";

startTheme();
refreshUpdateStatus();
startEvents();
render();
