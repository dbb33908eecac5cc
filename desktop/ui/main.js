import "./styles/index.css";
import { invoke } from "./ipc.js";

invoke("state").then((state) => {
  document.getElementById("app").textContent = JSON.stringify(state);
});
